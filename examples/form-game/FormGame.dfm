object FormGame: TFormGame
  Left = 120
  Top = 80
  Width = 640
  Height = 480
  Caption = 'Form game'
  OnCreate = FormCreate
  object Screen: TKelvoScreen
    Width = 640
    Height = 480
    bpp = 32
    ZBuffer = False
    Red = 255
    Green = 255
    Blue = 255
    Alpha = 255
    OnInit = ScreenInit
  end
  object Sprites: TKelvoSprite
  end
  object Pictures: TKelvoImageList
    ImageList = <
      item
        Name = 'bat'
        Filepath = 'bat.png'
        TileWidth = 64
        TileHeight = 16
      end
      item
        Name = 'gem'
        Filepath = 'gem.png'
        TileWidth = 16
        TileHeight = 16
      end>
    KelvoScreen = Screen
  end
  object Text: TKelvoFont
    KelvoScreen = Screen
  end
  object Clock: TKelvoTimer
    Enabled = False
    OnTimer = ClockTimer
  end
  object Keys: TKelvoInput
    Keyboard.Enabled = True
  end
end
