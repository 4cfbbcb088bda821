-- sieve: ten passes of the classic 8191-flag sieve, flags 0 .. 8190 in a table.
local size = 8190
local flags = {}
local c = 0
for n = 1, 10 do
  c = 0
  for i = 0, size do flags[i] = 1 end
  for i = 0, size do
    if flags[i] ~= 0 then
      local p = i + i + 3
      c = c + 1
      for k = i + p, size, p do flags[k] = 0 end
    end
  end
end
print(c)
