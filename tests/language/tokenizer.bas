' The tokenizer: what a source line may hold, how keywords are recognised as
' prefixes, constants and their limits, and the full-width characters of an input
' method, which read as their ASCII counterparts. A line that does not read is
' reported with its text and skipped; the rest of the file is still read, the
' program still runs, and the exit status is then 1. So its expectation stands
' on the lines below it, not beside it.

'=== keywords are matched as prefixes without regard to case
PRINT 1:Print 2:pRiNt 3          ' expect: 1
' expect: 2
' expect: 3
a=7:printa                       ' expect: 7
'---
goto10                           ' error: Line Number 10 not Found in 0
'---
remark that this is a comment
fori=1to3:?i;:next:?             ' expect: 123
ifA=0then?"zero"                 ' expect: zero
A=1:print A;a                    ' expect: 10
print 1 orx                      ' expect: 1
print 6 xor3                     ' expect: 5
10 print "ten":end
' expect: ten
'---
print 1 orient 2                 ' expect: 1\c
' error: Syntax Error in 0
'---
orient 0:print "orient"          ' expect: orient
tron:troff:print "t"             ' expect: t
'---
printprint                       ' error: Syntax Error in 0

'=== runs of letters that begin no keyword are rejected with the source line
ab
' error: Syntax Error in 0
' expect: ab
gotoxy
' error: Syntax Error in 0
' expect: gotoxy
hello
' error: Syntax Error in 0
' expect: hello
print xyz
' error: Syntax Error in 0
' expect: print xyz
A=1:B=AB
' error: Syntax Error in 0
' expect: A=1:B=AB
print "ok"                       ' expect: ok

'=== decimal constants stop at 32767; hexadecimal ones keep their last four digits
print 32767                      ' expect: 32767
print 32768
' error: Syntax Error in 0
' expect: print 32768
print 70000
' error: Syntax Error in 0
' expect: print 70000
print 99999999999999999999
' error: Syntax Error in 0
' expect: print 99999999999999999999
print 0x12345                    ' expect: 9029
print 0xFFFFF                    ' expect: -1
print 0x8000                     ' expect: -32768
print 0X1                        ' expect: 001
32768 print 1
' error: Syntax Error in 0
' expect: 32768 print 1
32767 print "last"
print "ok"                       ' expect: ok
' expect: last

'=== strings hold anything but the quote; an unterminated one is rejected
print "abc
' error: Syntax Error in 0
' expect: print "abc
print "a:b'c rem print"          ' expect: a:b'c rem print
print "",""                      ' expect: \t
print "
' error: Syntax Error in 0
' expect: print "
print "ok"                       ' expect: ok

'=== full-width characters outside strings read as ASCII
ｐｒｉｎｔ　１＋２                ' expect: 3
print ０ｘ１Ｆ                   ' expect: 31
print ０ｘ１                     ' expect: 1
Ａ＝５：print A                  ' expect: 5
ｐｒｉｎｔａ                     ' expect: 0
print "ｐｒｉｎｔ　１"           ' expect: ｐｒｉｎｔ　１
print ＂ab"                      ' expect: ab
print ＂ab＂
' error: Syntax Error in 0
' expect: print ＂ab＂
pｒint 1                         ' expect: 1
print ＡＢＳ　－５               ' expect: 5
print ０Ｘ１                     ' expect: 001
print 1＇ｘ                      ' expect: 1
print １；２，３                 ' expect: 12\t3
ａｂ
' error: Syntax Error in 0
' expect: ａｂ
10 ｒｅｍ ｘｙ：print 1
20 print "ｘ"：print ０ｘｆｆ
print "ok"                       ' expect: ok
' expect: ｘ
' expect: 255

'=== other characters from U+0080 up are syntax errors outside strings and comments
print é
' error: Syntax Error in 0
' expect: print é
print 1あ
' error: Syntax Error in 0
' expect: print 1あ
A=1😀
' error: Syntax Error in 0
' expect: A=1😀
print "é";"あ";"😀"              ' expect: éあ😀
rem é あ 😀
print 1 'é                       ' expect: 1
print "ok"                       ' expect: ok

'=== the byte-order mark is a pad byte wherever it stands
' Each line below holds an invisible U+FEFF: at its start, after the 1, or
' before the 10.
﻿print 1                     ' expect: 1
print 1﻿+2                   ' expect: 3
'---
A=1﻿2                        ' error: Syntax Error in 0
'---
﻿10 print "bom"
' expect: bom
