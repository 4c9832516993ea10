#pragma once
// The user attributes Folioset keeps in a binder, by the names stored in it.
namespace folioset::Program {

// On a page: where it was printed from (SrcTagJson in json/).
inline constexpr char kSrcTagAttribute[] = "KORVEX_SRC";
// On an annotation: a page-number mark; its first byte tells which kind.
inline constexpr char kPgnMark[] = "KORVEX_PGN";
// On the binder: the settings of its last page numbering (PgnCfgJson in json/).
inline constexpr char kPgnCfgName[] = "KORVEX_PGN_CFG";

}  // namespace folioset::Program
