object OrderForm: TOrderForm
  Left = 312
  Top = 140
  BorderIcons = [biSystemMenu, biMinimize]
  Caption = 'Order entry '#8211' draft'
  ClientHeight = 420
  ClientWidth = 640
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  Scaled = True
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object HeaderPanel: TPanel
    Left = 0
    Top = 0
    Width = 640
    Height = 41
    Align = alTop
    Caption = 'It''s a header'
    TabOrder = 0
    object LogoImage: TImage
      Left = 8
      Top = 4
      Picture.Data = {
        07544269746D61707E000000424D7E000000000000003E000000280000001000
        0000100000000100010000000000400000000000000000000000000000000000}
    end
  end
  object ItemsGrid: TDBGrid
    Left = 0
    Top = 41
    Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines]
    Columns = <
      item
        Expanded = False
        FieldName = 'QTY'
        Title.Caption = 'Quantity'
        Width = 64
        Visible = True
      end
      item
        FieldName = 'PRICE'
        Title.Alignment = taRightJustify
        Width = 80
      end>
  end
  inherited Footer: TFooterFrame
    Top = 380
    ExplicitTop = 380
    inline Totals: TTotalsFrame
      Ratio = 0.750000000000000000
      Scale = 1.5E-3
      Mask = $00FF00FF
    end
  end
  object Notes: TMemo
    Lines.Strings = (
      'First line'
      'Second line with a tab'#9'inside'
      'A long line that the writer broke ' +
        'in two')
    ScrollBars = ssVertical
    TabOrder = 2
  end
  object Query: TQuery
    SQL.Strings = (
      'select * from ORDERS'
      'where ID = :ID')
    Params = <>
  end
end
