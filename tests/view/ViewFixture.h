// Shared set-up of the viewer tests: a source parsed from text, fixed metrics ("M" 11
// wide, text 18 high, so LineHeight 20 and ElseWidth 66), blocks found by their kind, the
// layout as text, and readers of the recorded ops.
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

  // The block of kind Typ that comes N-th (from 0) in tree order; nil when there is none.
  static pBlockInfo BlockOf(tBlockTyp Typ, int N = 0) {
    pBlockInfo found = nullptr;
    TBlock::ForSubTree(TBlock::BlockByNr(0), [&](pBlockInfo P, int32_t) {
      if (!found && P->Typ == Typ && N-- == 0) found = P;
    });
    return found;
  }

  // The layout of the last paint: a line per block of the current view, in tree order and
  // indented by depth, with its kind, where its text starts and its Rect as
  // {Left, Top, Right, Bottom}. The content of the sub views in it is not drawn and left out.
  static std::string LayoutDump() {
    QString out;
    DumpChain(ViewState.ActView->Sub, 0, out);
    return out.toStdString();
  }

  // The text drawn on each row inside R (labels and header text included), left to right.
  static QStringList Rows(const TRect& R) {
    std::map<int32_t, std::vector<std::pair<int32_t, QString>>> rows;
    for (const tCanvasOp& op : OffBitmap.Ops())
      if (op.Kind == tOpKind::Text && op.Box.Top >= R.Top && op.Box.Top < R.Bottom &&
          op.Box.Left >= R.Left && op.Box.Left < R.Right)
        rows[op.Box.Top].push_back({op.Box.Left, OffBitmap.OpString(op)});
    QStringList out;
    for (auto& [y, pieces] : rows) {
      std::sort(pieces.begin(), pieces.end());
      QString line;
      for (auto& p : pieces) line += p.second;
      out << line;
    }
    return out;
  }

  static void DumpChain(pBlockInfo First, int Depth, QString& Out) {
    for (pBlockInfo P = First; P; P = P->Next) {
      const TRect& r = Rect(P);
      Out +=
          QString(2 * Depth, u' ') + TBlock::TypName(P->Typ) + u' ' + PosText(P->TxtStart) +
          QStringLiteral(" {%1, %2, %3, %4}\n").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
      if (P->Sub && !IsSubViewTyp(P->Typ)) DumpChain(P->Sub, Depth + 1, Out);
    }
  }

  template <typename Pred>
  static std::vector<tCanvasOp> OpsWhere(Pred pred) {
    std::vector<tCanvasOp> out;
    for (const tCanvasOp& op : OffBitmap.Ops())
      if (pred(op)) out.push_back(op);
    return out;
  }
};
