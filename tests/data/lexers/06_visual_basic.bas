Attribute VB_Name = "modFiles"
' File helpers for the order module
Option Explicit
DefInt A-Z

Private Declare Function GetTickCount Lib "kernel32" () As Long
Private Const BUF_SIZE As Long = &H400&
Private Const SCALE_F As Double = 2.5E-3#

Public Type OrderLine
    Code As String * 8
    Qty As Integer
    Price As Currency
End Type

Public Enum OrderState
    osOpen = 0
    osClosed = &H10
End Enum

REM Reads every line of a file into a collection
Public Function ReadLines(ByVal path As String) As Collection
    Dim f As Integer, s As String, result As New Collection
    f = FreeFile
    Open path For Input As #f
    Do Until EOF(f)
        Line Input #f, s
        If Len(s) > 0 And Left$(s, 1) <> ";" Then
            result.Add s
        End If
    Loop
    Close #f
    Set ReadLines = result
End Function

Public Sub SaveTotals(lines() As OrderLine, ByVal count As Long)
    Dim i As Long, sum As Currency, stamp As Date
    stamp = #12/24/2023#
    For i = LBound(lines) To count - 1
        With lines(i)
            If .Qty < 0 Then
                Err.Raise vbObjectError + 513, "SaveTotals", "Negative ""qty"" in " & .Code
            Else
                sum = sum + .Price * .Qty
            End If
        End With
    Next i
    Debug.Print Format$(sum * SCALE_F, "0.00"), 42%, 7&, 1.25@
    If sum > 1000 Then Exit Sub Else Debug.Print "small"
End Sub

Public Property Get State() As OrderState
    State = osOpen
End Property
