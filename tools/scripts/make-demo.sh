#!/usr/bin/env bash
# Makes the demo data directory: settings, the nine-room list, a member list and a few
# Shift-JIS captures in its log directory, today's daily log among them.
# Usage: make-demo.sh DEMO_DIR BUILD_DIR
set -euo pipefail
demo="$1"
build="$2"
mkdir -p "$demo/logs" "$demo/up" "$demo/work" "$demo/board"

sjis() { iconv -f UTF-8 -t CP932; }
crlf() { sed 's/$/\r/'; }

# One article in the board's capture layout: "[" token " " number "]" " " author(6)
# 18 columns, size(4), " ", title; then the body and a "-----" terminator.
article() {
  local token="$1" number="$2" author="$3" title="$4" body="$5"
  local size
  size=$(printf '%s' "$body" | sjis | tr -d '\n' | wc -c)
  printf '[%s %04d] %-6s 26/12/20 09:%02d   %4d %s\n' "$token" "$number" "$author" $((number % 60)) "$size" "$title"
  printf '%s\n' "$body"
  printf -- '----- End of Message -----\n'
}

if [ ! -f "$demo/MIRVIEW.INI" ]; then
  {
    printf '[Data]\nCallSign=JA1+++\nInyou=>\nSign=de JA1+++\nSaveToFile=0\nLoadLog=1\nLoadPastLog=0\nToolBar=1\n\n'
    printf '[Dir]\nEditorPath=%s\nTmpDir=%s/\nLogPath=%s/\nLogName=rbbs\nUpFile=%s/\n\n' \
      "$build/app/mirview-edit" "$demo/work" "$demo/logs" "$demo/up"
    printf '[Font]\nName=SYSTEM\nSize=11\n\n'
    printf '[Comm]\nBaudRate=9600\nCommPort=%s\nRbbsCall=QQ0RBS\nAllReadCommand=RN0\nWaitForString=SALON>\nNewReadString=N1\nQuitRBBS=B\n' \
      "$demo/tnc"
  } | crlf > "$demo/MIRVIEW.INI"

  crlf <<'ROOMS' | sjis > "$demo/RoomList.TXT"
  1. SALON    : ﾕｰｻﾞｰのｺﾐｭﾆｹｰｼｮﾝﾙｰﾑです.
  2. INFO     : お知らせ, 耳寄りな情報をどうぞ!!
  5. TEST     : ﾃｽﾄﾙｰﾑです.
  6. COMP     : ｺﾝﾋﾟｭｰﾀｰ一般の会議室です.
  7. HARD     : ﾊｰﾄﾞｳｪｱに関する会議室です｡
  8. QA       : なんでも質問箱です.
  9. HOBBY    : 種類は問わない,趣味のルーム.
 10. ANIME    : アニメや声優に関するルームです.
 11. GEINOU   : 芸能界に関するルームです.
ROOMS
fi

today="$demo/logs/rbbs$(date +%m%d).log"
if [ ! -f "$today" ]; then
  {
    printf '*** CONNECTED to QQ0RBS\nようこそ QQ0RBS へ\nSALON>N1\n'
    article SALON 121 JR1ABC "週末のミーティング" "こんにちは。
今度の日曜日に 430MHz でミーティングをしませんか。
時間は 21 時からを考えています。
de JR1ABC"
    article SALON 122 JH1XYZ "Re: 週末のミーティング" ">今度の日曜日に 430MHz でミーティングをしませんか。
参加します。ｱﾝﾃﾅを新しくしたので楽しみです。
de JH1XYZ"
    article INFO 45 QQ0RBS "保守のお知らせ" "12 月 27 日の夜、RBBS の保守を行います。
その間は接続できません。
de SYSOP"
    article QA 7 JE1QRP "TNC の設定について" "TNC-2 の MAXFRAME はいくつにしていますか?
9600bps で運用しています。
de JE1QRP"
    article JA1+++ 3 JR1ABC "ミーティングの件" "JA1+++ さん、こんにちは。
日曜日のミーティング、ぜひ来てください。
de JR1ABC"
    printf 'SALON>B\n*** DISCONNECTED\n'
  } | crlf | sjis > "$today"
fi

older="$demo/logs/rbbs1201.log"
if [ ! -f "$older" ]; then
  {
    article COMP 310 JF1MNO "古いパソコンで運用" "PC-9801 でパケット運用を続けています。
ﾀｰﾐﾅﾙソフトのログはこのビュワーで読んでいます。
de JF1MNO"
    article HOBBY 88 JH1XYZ "鉄道写真" "先週、ローカル線の写真を撮ってきました。
de JH1XYZ"
  } | crlf | sjis > "$older"
fi
