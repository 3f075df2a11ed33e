# Lays out <DIR>/MERIDANE_<version>/ for each of VERSIONS (comma separated):
# bin/draxim (link to DRAXIM), bin/node/bin/node (link to NODE) and
# ressources/ with the web application assembled in WEBAPP_DIST (the build's
# webapp/dist/) and its description (WEBAPP_BUNDLE, the build's
# webapp/bundle.json), the factory EDIDs of SOURCE and the factory LUTs generated
# in FACTORY_LUTS (hard links where the file system allows them).
if(NOT WEBAPP_DIST OR NOT IS_DIRECTORY "${WEBAPP_DIST}")
  message(FATAL_ERROR "WEBAPP_DIST must name the assembled web application folder")
endif()
if(NOT WEBAPP_BUNDLE OR NOT EXISTS "${WEBAPP_BUNDLE}")
  message(FATAL_ERROR "WEBAPP_BUNDLE must name the web application's bundle.json")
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
  file(COPY_FILE ${WEBAPP_BUNDLE} ${_root}/ressources/QV_APPS/webapp-bundle/bundle.json ONLY_IF_DIFFERENT)
  file(COPY ${SOURCE}/resources/media/QV_EDID DESTINATION ${_root}/ressources/media)
  if(FACTORY_LUTS AND IS_DIRECTORY "${FACTORY_LUTS}")
    file(GLOB_RECURSE _luts RELATIVE ${FACTORY_LUTS} ${FACTORY_LUTS}/*.cube)
    foreach(_lut ${_luts})
      get_filename_component(_folder ${_root}/ressources/media/QV_LUT/${_lut} DIRECTORY)
      file(MAKE_DIRECTORY ${_folder})
      file(CREATE_LINK ${FACTORY_LUTS}/${_lut} ${_root}/ressources/media/QV_LUT/${_lut} COPY_ON_ERROR)
    endforeach()
  endif()
endforeach()
