' Inventory report script
Option Explicit
REM settings for the report
Const MAX_ITEMS = 250
Const RATE = 0.175, LIMIT = 1.5E+3
Dim items(10), total, mask, started
mask = &HFF00& + &O17
started = #1/31/2024 10:30 AM#

#Region "Helpers"
Class StockItem
    Private m_name
    Private m_qty

    Public Property Get Name
        Name = m_name
    End Property

    Public Property Let Name(value)
        m_name = value
    End Property

    Public Function Describe()
        Describe = m_name & " x" & CStr(m_qty) & " (""boxed"")"
    End Function
End Class
#End Region

Sub PrintReport(ByVal list, ByRef count)
    Dim i, item
    count = 0
    For i = 0 To UBound(list) Step 2
        If IsObject(list(i)) Then
            Set item = list(i)
            If item.Name = "" Then Exit For
            count = count + 1
        ElseIf IsEmpty(list(i)) Then
            count = count - 1 ' skipped
        Else
            WScript.Echo "Bad entry: " & i
        End If
    Next
    Do While count > MAX_ITEMS
        count = count \ 2
        If count Mod 3 = 0 Then Exit Do
    Loop
    total = 0
    While total < 10.25!
        total = total + .5
    Wend
End Sub

Function Classify(n)
    Select Case n
        Case 0
            Classify = "none"
        Case 1, 2, 3
            Classify = "few"
        Case Else
            Classify = "many"
    End Select
    With WScript
        .Echo Classify
    End With
    On Error Resume Next
End Function
