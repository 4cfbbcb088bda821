-- printing: 20,000 short lines.
local write = io.write
for i = 1, 20000 do
  write("line ", i, "\n")
end
