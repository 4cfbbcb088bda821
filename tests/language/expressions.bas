' Expressions: operator levels and their order, 16-bit wrap-around, division,
' comparisons, the unary forms, constants and the random generator. The lines
' have no numbers, so each runs as it is read, as if typed at the console; an
' error there names line 0 and ends the file.

'=== precedence and left-to-right order within a level
print 2+3*4          ' expect: 14
print (2+3)*4        ' expect: 20
print 2-3-4          ' expect: -5
print 100/7/2        ' expect: 7
print 2*3+4*5        ' expect: 26
print 1+2=3          ' expect: -1
print 1 or 2 and 4   ' expect: 0
print 1 or 2 xor 3   ' expect: 0
print 6 and 3 or 8   ' expect: 10
print -2*3           ' expect: -6
print -(2*3)         ' expect: -6
print 2*-3           ' expect: -6
print ((((1))))      ' expect: 1

'=== 16-bit wrap-around and bitwise operators
print 32767+1        ' expect: -32768
print 0x8000-1       ' expect: 32767
print 300*300        ' expect: 24464
print 0x8000*-1      ' expect: -32768
print 0-32767-1      ' expect: -32768
print 1 or 2         ' expect: 3
print -1 and 255     ' expect: 255
print 5 xor 3        ' expect: 6
print 0x8000 or 1    ' expect: -32767
print 255 and -256   ' expect: 0

'=== division truncates toward zero; dividing by 0 stops with one message
print 7/2            ' expect: 3
print -7/2           ' expect: -3
print 7/-2           ' expect: -3
print -7/-2          ' expect: 3
print 0x8000/-1      ' expect: -32768
print 1/3            ' expect: 0
'---
print 7/0            ' error: Divide by 0 in 0
'---
print 1;2/0;3        ' expect: 1\c
' error: Divide by 0 in 0
'---
A=5:A=1/0:print A    ' error: Divide by 0 in 0
'---
print 0/0            ' error: Divide by 0 in 0
