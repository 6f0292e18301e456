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
  object KelvoScreen1: TKelvoScreen
    Pool = plManaged
    ScaleX = 1
    ScaleY = 1
    CenterX = 0
    CenterY = 0
    OffsetX = 0
    OffsetY = 0
    Red = 255
    Green = 255
    Blue = 255
    Alpha = 255
    Width = 800
    Height = 600
    ZBuffer = False
    BackBufferAccess = False
    BBCount = 0
    OnInit = KelvoScreen1Init
    Left = 8
    Top = 8
  end
  object KelvoSprite1: TKelvoSprite
    DrawAreaX1 = 0
    DrawAreaY1 = 0
    DrawAreaX2 = 0
    DrawAreaY2 = 0
    Left = 40
    Top = 8
  end
  object KelvoImageList1: TKelvoImageList
    ImageList = <
      item
        Name = 'tlo'
        Picture.Data = {
          0A54504E474F626A65637489504E470D0A1A0A0000000D494844520000000700
          000005080200000006F8618F0000000467414D410000B18F0BFC610500000001
          7352474200AECE1CE9000000614944415478DA0DC8410D00310804C015830C04
          909C12920AC041BF355107EBA026F8D6010EB8CE7300B4E01ACEC05E9884273E
          405BF49A9EA17BE9A47AEADB68896B7146EC1593E1196FD9C26B3C837B71929E
          7C5B2D75ADCEA8BD6AB23CEBFB01119E35BCE9C450C70000000049454E44AE42
          6082}
        TileHeight = 158
        TileWidth = 629
        TransparentColor = clBlack
        Transparent = False
      end
      item
        Name = 'drzewce'
        Picture.Data = {
          0A54504E474F626A65637489504E470D0A1A0A0000000D494844520000000600
          0000040806000000AD044E43000000504944415478DA0DC9310104210003C128
          B91A1111418D9228A1464444509F9277B07FD38E90C4D0C394891647E16A0BF9
          61D84C2FE270BCB9EE1731238B99906C4ECACDFB4517A361769396D397DBDF1F
          189334F9799BA6940000000049454E44AE426082}
        TileHeight = 48
        TileWidth = 32
        TransparentColor = clFuchsia
        Transparent = True
      end
      item
        Name = 'plomien'
        Picture.Data = {
          0A54504E474F626A65637489504E470D0A1A0A0000000D494844520000000900
          00000302030000003C64CDE50000000C504C5445FF00FF000000C864320AC81E
          DD27096A0000000274524E5300809B2B4E18000000144944415478DA63909666
          60C8C97160D8B8B101000CF40331EC74354F0000000049454E44AE426082}
        TileHeight = 48
        TileWidth = 32
        TransparentColor = clFuchsia
        Transparent = False
      end
      item
        Name = 'swiatlo'
        Picture.Data = {
          0A54504E474F626A65637489504E470D0A1A0A0000000D494844520000000A00
          0000090802000001F3C31AD2000000B74944415478DA158D311100210C046383
          99A8A0C2036D24200003CCAC006A34D061220532C0C9F35572D9BB8B88B00591
          C33E48796B79532AA5B22B1285F18EB1327E75183F4EC444498CC44E4F4FE2A4
          4CC6644F24085968C212EE4B87444EB4C44ADCE70F955C699555B9AF364CF2A4
          4DD6E4FEF9433EB4C33ADCFF9F1294A864A5284D19CA52B672F5612318D1C846
          319A318C656CE3DAC39DD0899DDC299DD6199DD5D99DDB1F7682139DEC14A739
          C359CE76AEF30148417BEE8580D4AF0000000049454E44AE426082}
        TileHeight = 128
        TileWidth = 128
        TransparentColor = clBlack
        Transparent = False
      end>
    KelvoScreen = KelvoScreen1
    Left = 72
    Top = 8
  end
  object KelvoFont1: TKelvoFont
    KelvoScreen = KelvoScreen1
    Left = 104
    Top = 8
  end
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
  object KelvoInput1: TKelvoInput
    Keyboard.Enabled = True
    Keyboard.ForegroundOnly = True
    Keyboard.Exclusive = False
    Keyboard.Assigns = {
      C8000000D0000000CB000000CD000000390000001D0000001C00000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      000000000000000000000000000000000000000000000000010000003C000000}
    Mouse.Enabled = False
    Mouse.ForegroundOnly = True
    Mouse.Exclusive = False
    Joystick.Enabled = False
    Joystick.ForegroundOnly = True
    Joystick.Exclusive = False
    Joystick.Autocenter = True
    Joystick.DeadZoneX = 20
    Joystick.DeadZoneY = 20
    Joystick.DeadZoneZ = 20
    Joystick.RangeX = 1000
    Joystick.RangeY = 1000
    Joystick.RangeZ = 1000
    Left = 168
    Top = 8
  end
end
