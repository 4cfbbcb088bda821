' The language's messages. Each ends the program and names the current line: the
' program line that failed, or 0 for an unnumbered line, which runs as it is read.
' A message ends with the bell; the exit status is then 1.

'=== every message of a running program names the failing line
10 print )
' error: Syntax Error in 10
'---
20 print 1/0
' error: Divide by 0 in 20
'---
30 print @(-1)
' error: Out of Array Subscription in 30
'---
40 goto 99
' error: Line Number 99 not Found in 40
'---
50 A=A+1:gosub 50
' error: Stack Overflow in 50
'---
60 return
' error: Stack Underflow in 60
'---
70 next
' error: Next without For in 70
'---
90 width 1,1
' error: Parameter Error in 90
'---
100 break
110 print "after break"
' error: Break in 100

'=== the same messages in unnumbered lines name line 0
print )              ' error: Syntax Error in 0
'---
print 1/0            ' error: Divide by 0 in 0
'---
print @(24575)       ' error: Out of Array Subscription in 0
'---
goto 99              ' error: Line Number 99 not Found in 0
'---
return               ' error: Stack Underflow in 0
'---
next                 ' error: Next without For in 0
'---
cont                 ' error: Can't Continue in 0
'---
width 1,1            ' error: Parameter Error in 0
'---
break                ' error: Break in 0
'---
0 print 1            ' error: Invalid Line Number 0
