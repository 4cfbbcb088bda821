-- arithmetic: 1,000,000 times a=a+i*3-i//7 with a test that keeps a in range
-- (integers throughout; a never leaves the 16-bit range).
local a = 0
for j = 1, 1000 do
  for i = 1, 1000 do
    a = a + i * 3 - i // 7
    if a > 20000 then a = a - 20000 end
  end
end
print(a)
