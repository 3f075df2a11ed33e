# Lays out <DIR>/MERIDANE_<version>/ for each of VERSIONS (comma separated):
# bin/draxim (link to DRAXIM), bin/node/bin/node (link to NODE) and
# ressources/ with the web application assembled in WEBAPP_DIST (the build's
# webapp/dist/) and the factory EDIDs of SOURCE.
if(NOT WEBAPP_DIST OR NOT IS_DIRECTORY "${WEBAPP_DIST}")
  message(FATAL_ERROR "WEBAPP_DIST must name the assembled web application folder")
endif()
string(REPLACE "," ";" _versions "${VERSIONS}")
foreach(_version ${_versions})
  set(_root ${DIR}/MERIDANE_${_version})
  file(MAKE_DIRECTORY ${_root}/bin/node/bin ${_root}/ressources/QV_APPS/webapp-bundle/dist ${_root}/ressources/media)
  file(REMOVE ${_root}/bin/draxim)
  file(CREATE_LINK ${DRAXIM} ${_root}/bin/draxim SYMBOLIC)
  if(NODE)
    file(REMOVE ${_root}/bin/node/bin/node)
    file(CREATE_LINK ${NODE} ${_root}/bin/node/bin/node SYMBOLIC)
  endif()
  file(COPY ${WEBAPP_DIST}/ DESTINATION ${_root}/ressources/QV_APPS/webapp-bundle/dist)
  file(COPY ${SOURCE}/resources/media/QV_EDID DESTINATION ${_root}/ressources/media)
endforeach()
