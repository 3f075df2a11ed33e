# Lays out <DIR>/MERIDANE_<version>/ for each of VERSIONS (comma separated):
# bin/draxim (link to DRAXIM), bin/node/bin/node (link to NODE) and
# ressources/ with the web application and the factory EDIDs of SOURCE.
string(REPLACE "," ";" _versions "${VERSIONS}")
foreach(_version ${_versions})
  set(_root ${DIR}/MERIDANE_${_version})
  file(MAKE_DIRECTORY ${_root}/bin/node/bin ${_root}/ressources/QV_APPS/webapp-bundle/dist/server ${_root}/ressources/media)
  file(REMOVE ${_root}/bin/draxim)
  file(CREATE_LINK ${DRAXIM} ${_root}/bin/draxim SYMBOLIC)
  if(NODE)
    file(REMOVE ${_root}/bin/node/bin/node)
    file(CREATE_LINK ${NODE} ${_root}/bin/node/bin/node SYMBOLIC)
  endif()
  file(COPY ${SOURCE}/webapp/dist/server/server.app.js DESTINATION ${_root}/ressources/QV_APPS/webapp-bundle/dist/server)
  file(COPY ${SOURCE}/resources/media/QV_EDID DESTINATION ${_root}/ressources/media)
endforeach()
