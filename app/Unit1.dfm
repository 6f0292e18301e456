object Form1: TForm1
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
  object KelvoTimer1: TKelvoTimer
    Enabled = False
    TargetFPS = 0
    MinFPS = 0
    MaxFPS = 0
    FPSWarningFrames = 10
    LossyMode = False
    OnTimer = KelvoTimer1Timer
    Left = 136
    Top = 8
  end
end
