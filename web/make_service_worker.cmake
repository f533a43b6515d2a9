# Writes the service worker from its template: the page's files (all of
# PAGE_DIR but the worker itself) and a version that is their checksum, so
# that any changed file makes a new worker and a new cache.
# cmake -DPAGE_DIR=... -DTEMPLATE=sw.js.in -DOUTPUT=sw.js -P make_service_worker.cmake
file(GLOB files RELATIVE ${PAGE_DIR} ${PAGE_DIR}/*)
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(sums "")
set(names "")
foreach(file IN LISTS files)
  file(SHA256 ${PAGE_DIR}/${file} sum)
  string(APPEND sums "${file} ${sum}\n")
  list(APPEND names "\"${file}\"")
endforeach()
string(SHA256 version "${sums}")
string(SUBSTRING ${version} 0 16 VERSION)
list(JOIN names ", " FILES)
configure_file(${TEMPLATE} ${OUTPUT}.tmp @ONLY)
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
