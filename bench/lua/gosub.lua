-- gosub: 200,000 calls of a function; s counts them (printed modulo 65536).
local s = 0
local function count()
  s = s + 1
end
for j = 1, 200 do
  for i = 1, 1000 do
    count()
  end
end
print(s % 65536)
