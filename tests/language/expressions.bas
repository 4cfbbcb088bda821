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

'=== comparisons give -1 or 0 and compare the previous truth value in a chain
print 1<2            ' expect: -1
print 2<1            ' expect: 0
print 1<2<3          ' expect: -1
print 3>2>1          ' expect: 0
print 1<>1           ' expect: 0
print 1<>2           ' expect: -1
print 2>=2           ' expect: -1
print 2<=1           ' expect: 0
print 1=1            ' expect: -1
print -1<0           ' expect: -1
print 0x8000<0       ' expect: -1
print 1< =2          ' expect: -1
print 2> =2          ' expect: -1
print 1< >1          ' expect: 0
print 1	<	>	2        ' expect: -1

'=== two-byte operators written backwards are syntax errors
print 1><2           ' error: Syntax Error in 0
'---
print 1=<2           ' error: Syntax Error in 0
'---
print 1=>2           ' error: Syntax Error in 0
'---
print 1< <2          ' error: Syntax Error in 0

'=== unary minus, not, abs and rnd take a factor
print -5             ' expect: -5
print --5            ' expect: 5
print -(0x8000)      ' expect: -32768
print not 0          ' expect: -1
print not -1         ' expect: 0
print not 1          ' expect: -2
print not 1=1        ' expect: 0
print not(1=1)       ' expect: 0
print abs -5         ' expect: 5
print abs 5          ' expect: 5
print abs 0x8000     ' expect: -32768
print abs -2*3       ' expect: 6
print rnd 1          ' expect: 0
print rnd 6+100      ' expect: 103
print rnd(1)         ' expect: 0

'=== constants: decimal, hexadecimal, and their limits
print 32767          ' expect: 32767
print 007            ' expect: 7
print 0xFFFF         ' expect: -1
print 0x8000         ' expect: -32768
print 0x12345        ' expect: 9029
print 0x             ' expect: 0
print 0xff+0xA       ' expect: 265
print 0x1fG          ' expect: 310
print 0X1F           ' expect: 0010
X=2:F=3:print 0X1F   ' expect: 0213

'=== missing operands and brackets are one syntax error each
print 1+             ' error: Syntax Error in 0
'---
print (1+)           ' error: Syntax Error in 0
'---
print (1             ' error: Syntax Error in 0
'---
print )              ' error: Syntax Error in 0
'---
a=                   ' error: Syntax Error in 0
'---
print 1+*2           ' error: Syntax Error in 0
'---
print rnd            ' error: Syntax Error in 0
'---
print abs            ' error: Syntax Error in 0
'---
print not            ' error: Syntax Error in 0
'---
print 1 2 3          ' expect: 123

'=== randomize seeds the generator; rnd 0 divides by 0
randomize 5:print rnd 100;",";rnd 100;",";rnd 100    ' expect: 54,93,55
randomize 5:print rnd 100;",";rnd 100;",";rnd 100    ' expect: 54,93,55
randomize -1:print rnd 100;",";rnd 100;",";rnd 100   ' expect: 35,39,74
randomize 0:print rnd 32767+1                        ' expect: 39
'---
print rnd 0                                          ' error: Divide by 0 in 0
'---
randomize 0:print rnd 0;",";rnd 100                  ' error: Divide by 0 in 0
'---
randomize 0:print rnd -100;",";rnd -100              ' expect: 38,19

'=== tick counts hundredths of a second; key reads no key as pressed here
A=tick:waitms 200:B=tick-A:print B>=19 and B<=300   ' expect: -1
print key 65;key 13;key 0                          ' expect: 000
'---
print key            ' error: Syntax Error in 0

'=== the edges of division and of the array in a stored program
' -32768 / -1 is cut to 16 bits like every other result; a divisor of 0 in a
' variable is reported. The array's last element (here @(24503), behind this
' program) is read, written and stepped; the one after it is out of bounds.
10 A=0x8000:B=-1:print A/B;" ";A/-1;" ";A*B;" ";-A;" ";A-1;" ";abs(A)
20 B=0:print A/B
' expect: -32768 -32768 -32768 -32768 32767 -32768
' error: Divide by 0 in 20
'---
10 I=24503:J=I+1:@(I)=7:@(I)=@(I)+1:print @(I);@(24503)
20 for @(I)=1 to 2:next:print @(I);" ";
30 if @(I)=2 then print @(I)+1
40 print @(J)
' expect: 88
' expect: 2 3
' error: Out of Array Subscription in 40

