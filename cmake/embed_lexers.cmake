# Joins the lexer files of a folder (one lexer object each, in file-name order) into the
# library text and writes it as a C++ byte array returned by the function FUNC.
# Run with -DOUT=... -DDIR=... -DFUNC=...
file(GLOB lexer_files "${DIR}/*.lxl")
get_filename_component(dir_name "${DIR}" NAME)
list(SORT lexer_files)
set(text "object smManager: TSyntaxManager\r\n  MenuPlainText = 'czysty tekst'\r\n")
foreach(f ${lexer_files})
  file(READ "${f}" hex HEX)
  string(APPEND all_hex "${hex}")
endforeach()
string(HEX "${text}" head_hex)
string(HEX "end\r\n" tail_hex)
set(all_hex "${head_hex}${all_hex}${tail_hex}")
string(LENGTH "${all_hex}" hex_length)
math(EXPR byte_count "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${all_hex}")
string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}.tmp"
  "// Generated from src/syntax/${dir_name}/*.lxl at build time. Do not edit.\n"
  "#include \"syntax/syntax_manager.h\"\n\n"
  "namespace kalvet {\nnamespace {\nconst unsigned char kLibrary[${byte_count}] = {\n${bytes}\n};\n}\n\n"
  "std::string_view ${FUNC}() { return {reinterpret_cast<const char*>(kLibrary), sizeof kLibrary}; }\n\n"
  "} // namespace kalvet\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
