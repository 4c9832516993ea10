/*
 * Holds the program's usage text as a fixed list of console lines and prints it line by line
 * through the platform console. The list is built once on first call and shared by reference. It
 * names each subcommand with its options and ends with the meaning of each exit code from 0 to 4.
 */
#include "folioset/entry/usage.h"

#include "platform/console.h"

namespace folioset::entry {

const std::vector<std::string>& UsageLines() {
  // A function-local static is built on the first call, is safe to start from several threads
  // under C++11 rules and lives until the program exits, so the returned reference stays valid for
  // every caller.
  static const std::vector<std::string> lines = {
    "使い方:",
    "  Folioset <出力.xbd> <manifest.json> [...]      新規組み立て",
    "  Folioset update <binder.xbd> [--capture <exe>] [--force] 変更された DWG だけ差し替え",
    "                    [--doc N|N,M]     その文書だけを対象にする",
    "                    [--allow-shrink]  ページが減る・注釈の行き場が無い場合も差し替える",
    "  Folioset pathmode <binder.xbd> <abs|rel|same> <文書番号...>",
    "                                                     図面の探し方（保存パス管理）を変える",
    "  Folioset status <binder.xbd> [--json]          状態表示",
    "  Folioset diff <binder.xbd> <文書番号> --out <フォルダ> [--dpi N] [--json]",
    "                                                     変更内容確認（旧図と新図の重ね合わせ画像を出す）",
    "  Folioset view <binder.xbd> <文書番号> --out <フォルダ> [--dpi N] [--json]",
    "                                                     内容確認（バインダーの中身を画像で出す。印刷しない）",
    "  Folioset create <出力.xbd> --spec <spec.json>   DWG 群から新規作成",
    "  Folioset add <binder.xbd> <dwg> [--layouts \"a|b\"] [--capture <exe>]  DWG を追加",
    "  Folioset remove <binder.xbd> <文書番号>         文書を削除",
    "  Folioset rotate <binder.xbd> <文書番号> <0|90|180|270>  回転角を設定・記憶",
    "  Folioset rename <binder.xbd> <文書番号> <名前>  文書名を変更",
    "  Folioset relink <binder.xbd> <文書番号> <新しい dwg>  図面を繋ぎ直す（欠落の修復）",
    "  Folioset order <binder.xbd> \"3,1,2\"           文書を並べ替え（望む順に文書番号を並べる）",
    "  Folioset pagenum <binder.xbd> [--format \"# / ##\"] [--start-page N] [--start-num N]",
    "                [--size pt] [--bold] [--pos bc|br|tr] [--font 名前] [--remove]  通し頁を振る/消す",
    "  Folioset pgnalign <binder.xbd> <基準頁>        基準頁の位置に頁番号を揃える",
    "  Folioset restore <binder.xbd>                 更新前の控え (.dbuk) から戻す",
    "  ※ 更新系は共通で --keep-backup（既にある控えを上書きしない）を受け付ける",
    "  終了コード: 0=成功 / 1=引数・対象エラー / 2=印刷の回収に失敗 /",
    "              3=一部の文書を更新できず（バインダーは正常。更新できた分は反映済み）/",
    "              4=別の処理が同じバインダーを更新中（本体には触れていない）",
  };
  return lines;
}

void PrintUsage() {
  // Entries go out in list order with one WriteLine call each, so a test that captures the console
  // sees the same lines that UsageLines returns.
  for (const std::string& line : UsageLines()) platform::WriteLine(line);
}

}  // namespace folioset::entry
