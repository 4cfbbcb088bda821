' print and its items, chr, and debug and ?, its other names. Items follow each
' other without blanks; a comma writes a tab; a print that ends on an item ends
' the row, one that ends on ; or , leaves it open. Text is written as it is: a %
' is only a character.

'=== print items: separators, strings, chr and row ends
print 1;2                ' expect: 12
print 1;2;:print 3       ' expect: 123
print 1,2                ' expect: 1\t2
print "a" 1              ' expect: a1
print 1 2                ' expect: 12
print                    ' expect:
print "a":print "b"      ' expect: a
' expect: b
print "a";:print "b"     ' expect: ab
print ,:print "x"        ' expect: \tx
print ;:print "y"        ' expect: y
print -5;32767+1         ' expect: -5-32768
print "";"";"e"          ' expect: e
print "100%"             ' expect: 100%
print "%d%s%x%c"         ' expect: %d%s%x%c

'=== chr writes one code unit; control codes act on the console
' The transcript leaves out the carriage return and the unit 0.
print chr 65+1           ' expect: B
print chr 0              ' expect:
print chr 65;chr 66      ' expect: AB
print chr 0x3042         ' expect: あ
print "x";chr 8;"y"      ' expect: x\by
print "r";chr 13;"s"     ' expect: rs
print "l";chr 10;"m"     ' expect: l
' expect: m
print "t";chr 9;"u"      ' expect: t\tu
print "b";chr 7          ' expect: b\a
'---
print chr                ' error: Syntax Error in 0
'---
print chr "A"            ' error: Syntax Error in 0

'=== debug and ? print exactly as print does
? 1                      ' expect: 1
debug 1                  ' expect: 1
print 1                  ' expect: 1
?"a";1,2                 ' expect: a1\t2
debug "100%d";:? "x"     ' expect: 100%dx
?                        ' expect:
'---
? 1/0                    ' error: Divide by 0 in 0

'=== an error in an item stops print: what was printed stays and the row stays open
print "a";1/0;"b"        ' expect: a\c
' error: Divide by 0 in 0
'---
print "c",(1             ' expect: c\t\c
' error: Syntax Error in 0
'---
print "d" ab
' error: Syntax Error in 0
' expect: print "d" ab
