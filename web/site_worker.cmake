# SPDX-License-Identifier: MIT
# Writes the site's offline worker (sw.js) from its template: the list of
# the site's files and a version made from their contents.
# cmake -DSITE=folder -DTEMPLATE=sw.js -DFILES=a,b -P site_worker.cmake
string(REPLACE "," ";" FILES "${FILES}")
set(hashes "")
set(names "\"./\"")
foreach(file IN LISTS FILES)
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND hashes "${file} ${hash}\n")
  string(APPEND names ", \"./${file}\"")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 SITE_VERSION)
set(SITE_FILES ${names})
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
