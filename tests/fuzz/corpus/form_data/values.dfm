object Form1: TFuzzForm
  Left = 192
  Top = 114
  Width = 701
  Height = 572
  Caption = 'Flarwick'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object Gadget1: TGadget
    Scale = +2.5e+2
    Ratio = 3
    Count = $1F
    Caption = #72#105 + 'there'
    Color = -16777201
    Style = [ fsBold , fsItalic , fsStrikeOut ]
    Unused = ( 1 'two' three [four] {05} )
  end
end
