# Writes the distribution's manifest (format: Manifest.h): for each pair
# "<name>=<original>" in FILES, the size and SHA-256 of <original>, the file
# that <name> in the distribution expands to.
#
#   cmake -DOUTPUT=<manifest> -DFILES=<name>=<original>;... -P WriteManifest.cmake
set(text "Diskora manifest 1\n")
foreach(pair ${FILES})
  string(FIND "${pair}" "=" at)
  string(SUBSTRING "${pair}" 0 ${at} name)
  math(EXPR from "${at} + 1")
  string(SUBSTRING "${pair}" ${from} -1 original)
  file(SHA256 "${original}" sum)
  file(SIZE "${original}" size)
  string(APPEND text "${sum}  ${size}  ${name}\n")
endforeach()
file(WRITE "${OUTPUT}.new" "${text}")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
