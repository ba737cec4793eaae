#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "impression/blocs_recu_pdf.h"

namespace pilePdfTest {

namespace {

// A block of fixed slices that notes where each is drawn.
class TrancheNotee : public BlocPdf {
 public:
  TrancheNotee(std::vector<double> hauteurs, std::vector<double>* ys)
      : _hauteurs(std::move(hauteurs)), _ys(ys) {}
  DecoupePdf decouper(double) const override {
    DecoupePdf d;
    for (double h : _hauteurs)
      d.tranches.push_back({h, [ys = _ys](QPainter&, double, double y, double) { ys->push_back(y); }});
    return d;
  }

 private:
  std::vector<double> _hauteurs;
  std::vector<double>* _ys;
};

// As one slice the pile sums its blocks and draws them one under the other; split, it hands on
// every slice of its blocks as they are. A null block adds nothing either way.
TEST(PilePdf, UneTrancheOuSesTranches) {
  for (const bool une : {true, false}) {
    std::vector<double> ys;
    PilePdf pile(une);
    pile.ajouterBloc(std::make_unique<TrancheNotee>(std::vector<double>{10, 4}, &ys));
    pile.ajouterBloc(nullptr);
    pile.ajouterBloc(std::make_unique<TrancheNotee>(std::vector<double>{6}, &ys));
    const DecoupePdf d = pile.decouper(100);
    QImage img(10, 10, QImage::Format_ARGB32);
    QPainter p(&img);
    double y = 50;
    for (const TranchePdf& t : d.tranches) {
      t.dessiner(p, 0, y, 100);
      y += t.hauteur;
    }
    if (une) {
      ASSERT_EQ(d.tranches.size(), 1u);
      EXPECT_DOUBLE_EQ(d.tranches[0].hauteur, 20);
    } else {
      ASSERT_EQ(d.tranches.size(), 3u);
      EXPECT_DOUBLE_EQ(d.tranches[1].hauteur, 4);
    }
    EXPECT_EQ(ys, (std::vector<double>{50, 60, 64})) << une;
  }
}

}  // namespace

}  // namespace pilePdfTest
