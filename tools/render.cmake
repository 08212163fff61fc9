# orvane7-render: the offline renderer (files in, files out, a loudness report and
# pictures). Its classes form a library that the program, the demo and the tests share.
# Run: build/orvane7-render --help
pkg_check_modules(EBUR128 REQUIRED IMPORTED_TARGET libebur128)

file(GLOB ORVANE_RENDER_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/tools/render/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/tools/render/*.h")
list(FILTER ORVANE_RENDER_SOURCES EXCLUDE REGEX "/Main\\.cpp$")
add_library(OrvaneRender STATIC ${ORVANE_RENDER_SOURCES})
orvane_use_shared_code(OrvaneRender)
target_include_directories(OrvaneRender PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/tools/render")
target_link_libraries(OrvaneRender PUBLIC PkgConfig::EBUR128)

add_executable(orvane7-render tools/render/Main.cpp)
target_link_libraries(orvane7-render PRIVATE OrvaneRender)
orvane_use_shared_code(orvane7-render)
