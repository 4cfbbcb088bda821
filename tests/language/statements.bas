' Statements: assignments, and rem and the apostrophe, which end a statement
' list. Unnumbered lines run as they are read; numbered lines form the program,
' which runs once the file has been read.

'=== assignments need no separator; upper and lower case are different variables
a=1 b=2:print a;b        ' expect: 12
a=3b=4:print a;b         ' expect: 34
A=5 a=6 print A;a        ' expect: 56
Z=-1:z=Z*2:print Z;z     ' expect: -1-2
'---
A B=1                    ' error: Syntax Error in 0

'=== rem and the apostrophe end the statement list
print 1:rem print 2      ' expect: 1
print 3 'print 4
' expect: 3
print 5' x:print 6
' expect: 5
rem
'
remark
10 A=1 ' a comment with : and "quotes"
20 rem print 2
30 print A
' expect: 1
