# Writes a C++ source defining `const char* const <SYMBOL>` (in namespace merid::server::embedded)
# with the text of IN, so a bare executable carries it.
file(READ ${IN} text)
set(body "namespace merid::server::embedded {\nextern const char* const ${SYMBOL};\nconst char* const ${SYMBOL} = R\"__TEXT__(${text})__TEXT__\";\n}  // namespace merid::server::embedded\n")
file(WRITE ${OUT}.tmp "${body}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
