# Compiles the assembled interface folder into the C source of a compressed resource bundle.
# Runs on every build: the resource list is made from the folder's files as they are now, and
# each output is replaced only when its content changed, so an unchanged folder rebuilds nothing.
#
# -DWEB_DIR=folder -DOUTPUT=bundle.c -DCOMPILER=glib-compile-resources -DPREFIX=/vex/web -DC_NAME=vex_web

if(NOT EXISTS "${WEB_DIR}/index.html")
  message(FATAL_ERROR "The interface assets are missing from ${WEB_DIR}: assemble them first (make build).")
endif()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${WEB_DIR}" "${WEB_DIR}/*")
list(SORT files)
set(xml "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources>\n  <gresource prefix=\"${PREFIX}\">\n")
foreach(file IN LISTS files)
  string(REPLACE "&" "&amp;" escaped "${file}")
  string(REPLACE "<" "&lt;" escaped "${escaped}")
  string(REPLACE ">" "&gt;" escaped "${escaped}")
  string(APPEND xml "    <file compressed=\"true\">${escaped}</file>\n")
endforeach()
string(APPEND xml "  </gresource>\n</gresources>\n")

file(WRITE "${OUTPUT}.xml" "${xml}")
execute_process(
  COMMAND "${COMPILER}" "--sourcedir=${WEB_DIR}" "--target=${OUTPUT}.new" --generate-source
          "--c-name=${C_NAME}" --manual-register "${OUTPUT}.xml"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "glib-compile-resources failed on ${WEB_DIR}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${OUTPUT}.new" "${OUTPUT}")
file(REMOVE "${OUTPUT}.new")
