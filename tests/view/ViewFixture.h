// Shared set-up of the viewer tests: a source parsed from text, fixed metrics ("M" 11
// wide, text 18 high, so LineHeight 20 and ElseWidth 66), and readers of the recorded ops.
#pragma once

#include "TestKit.h"
#include "model/uBlock.h"
#include "scan/uScan.h"
#include "view/uViewer.h"

#include <gtest/gtest.h>

class ViewTest : public ::testing::Test {
 protected:
  TFixedMetrics metrics{11, 18, -18};

  void SetUp() override {
    ViewState = {};
    ViewOptions = {};
    OffBitmap.Canvas.SetMetrics(&metrics);
    OffBitmap.Canvas.Font.Height = -18;
    TViewer::SetFont(0);
  }
  void TearDown() override { OffBitmap.Canvas.SetMetrics(nullptr); }

  // Parses Text as the current source and makes the root current.
  static void Load(const QString& Text) {
    TestKit::SetSource(Text);
    ParseSourceOrThrow();
    TViewer::Reset();
  }
  static pBlockInfo B(uint32_t Nr) { return TBlock::BlockByNr(Nr); }

  // The text drawn on each row inside R (labels and header text included), left to right.
  static QStringList Rows(const TRect& R) {
    std::map<int32_t, std::vector<std::pair<int32_t, QString>>> rows;
    for (const tCanvasOp& op : OffBitmap.Ops())
      if (op.Kind == tOpKind::Text && op.Box.Top >= R.Top && op.Box.Top < R.Bottom &&
          op.Box.Left >= R.Left && op.Box.Left < R.Right)
        rows[op.Box.Top].push_back({op.Box.Left, OffBitmap.OpText(op).toString()});
    QStringList out;
    for (auto& [y, pieces] : rows) {
      std::sort(pieces.begin(), pieces.end());
      QString line;
      for (auto& p : pieces) line += p.second;
      out << line;
    }
    return out;
  }

  template <typename Pred>
  static std::vector<tCanvasOp> OpsWhere(Pred pred) {
    std::vector<tCanvasOp> out;
    for (const tCanvasOp& op : OffBitmap.Ops())
      if (pred(op)) out.push_back(op);
    return out;
  }
};
