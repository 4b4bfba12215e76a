# The INI reader/writer and the Windows-1252 converter: plain C++, no Qt, so
# that the file codecs can be tested and fuzzed without the toolkit. Included
# by app/CMakeLists.txt; kvor_shell links it.
add_library(kvor_ini STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ini.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cp1252.cpp)
target_include_directories(kvor_ini PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_compile_features(kvor_ini PUBLIC cxx_std_20)
target_link_libraries(kvor_ini PRIVATE kvor_warnings)
# No moc, uic or rcc: these sources know nothing of Qt.
set_target_properties(kvor_ini PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
