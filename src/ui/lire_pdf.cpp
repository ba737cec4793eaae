/*
 * Builds a PDF reading screen: a toolbar, the page view and a footer with the page number. The
 * constructor creates all the widgets first, then loads the document once and uses the result to
 * show either the view and footer or the error label. Page changes, whether from the footer
 * buttons or from scrolling, end in majPage, which rewrites the number and enables the buttons.
 * The print function is shared by all instances through a static holder.
 */
#include "ui/lire_pdf.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/taches.h"
#include "ui/clavier.h"
#include "ui/navigateur.h"
#include "ui/partage.h"

namespace {
LirePDF::Impression& impressionLirePdf() {
  static LirePDF::Impression i;
  return i;
}

QToolButton* boutonBarreLirePdf(QWidget* barre, const char* nom, const QString& texte, const QString& aide) {
  auto* b = new QToolButton(barre);
  b->setObjectName(QString::fromLatin1(nom));
  b->setText(texte);
  b->setToolTip(aide);
  return b;
}

constexpr double kZoomMinLirePdf = 0.25;
constexpr double kZoomMaxLirePdf = 4.0;
}  // namespace

// Call it before building a screen: the constructor decides from this function whether the print
// button shows, and an open screen does not revisit that choice.
void LirePDF::setImpression(Impression impression) { impressionLirePdf() = std::move(impression); }

LirePDF::LirePDF(const QString& chemin, QWidget* parent)
    : QWidget(parent), _chemin(chemin), _document(new QPdfDocument(this)) {
  setObjectName(QStringLiteral("LirePDF"));
  auto* racine = new QVBoxLayout(this);
  racine->setContentsMargins(0, 0, 0, 0);
  racine->setSpacing(0);

  auto* barre = new QFrame(this);
  barre->setProperty("role", "barre");
  barre->setFixedHeight(52);
  auto* lb = new QHBoxLayout(barre);
  lb->setContentsMargins(8, 0, 12, 0);
  auto* retour = boutonBarreLirePdf(barre, "retourPdf", QStringLiteral("←"), QStringLiteral("Retour"));
  connect(retour, &QToolButton::clicked, this, [this] {
    // Only the current screen goes back, so a click that arrives after another screen took its
    // place does not close that one.
    if (auto* nav = Navigateur::de(this); nav && nav->courant() == this) nav->back();
  });
  lb->addWidget(retour);
  auto* titre = new QLabel(QFileInfo(chemin).fileName(), barre);
  titre->setObjectName(QStringLiteral("titrePdf"));
  titre->setTextFormat(Qt::PlainText);
  titre->setProperty("role", "titre");
  // The width hint is ignored so that a long file name cannot force the window wider; the stretch
  // gives the title whatever room the buttons leave.
  titre->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  lb->addWidget(titre, 1);
  auto* moins = boutonBarreLirePdf(barre, "zoomMoins", QStringLiteral("−"), QStringLiteral("Réduire"));
  auto* plus = boutonBarreLirePdf(barre, "zoomPlus", QStringLiteral("+"), QStringLiteral("Agrandir"));
  auto* ajuster =
      boutonBarreLirePdf(barre, "zoomAjuster", QStringLiteral("↔"), QStringLiteral("Ajuster à la largeur"));
  auto* imprimer = boutonBarreLirePdf(barre, "imprimerPdf", QStringLiteral("Imprimer"),
                                      QStringLiteral("Imprimer le document"));
  auto* partager = boutonBarreLirePdf(barre, "partagerPdf", QStringLiteral("Partager"),
                                      QStringLiteral("Montrer le fichier dans son dossier"));
  for (auto* b : {moins, plus, ajuster, imprimer, partager}) lb->addWidget(b);
  racine->addWidget(barre);

  _vue = new QPdfView(this);
  _vue->setObjectName(QStringLiteral("vuePdf"));
  _vue->setPageMode(QPdfView::PageMode::MultiPage);
  _vue->setZoomMode(QPdfView::ZoomMode::FitToWidth);
  _vue->setPageSpacing(12);
  _vue->setDocument(_document);
  racine->addWidget(_vue, 1);

  auto* erreur = new QLabel(QStringLiteral("Impossible d'ouvrir ce document."), this);
  erreur->setObjectName(QStringLiteral("erreurPdf"));
  erreur->setProperty("role", "erreur");
  erreur->setAlignment(Qt::AlignCenter);
  racine->addWidget(erreur, 1);

  auto* pied = new QFrame(this);
  auto* lp = new QHBoxLayout(pied);
  lp->setContentsMargins(12, 6, 12, 6);
  _precedente = new QPushButton(QStringLiteral("‹ Précédente"), pied);
  _precedente->setObjectName(QStringLiteral("pagePrecedente"));
  _precedente->setProperty("role", "secondaire");
  _suivante = new QPushButton(QStringLiteral("Suivante ›"), pied);
  _suivante->setObjectName(QStringLiteral("pageSuivante"));
  _suivante->setProperty("role", "secondaire");
  _page = new QLabel(pied);
  _page->setObjectName(QStringLiteral("numeroPage"));
  _page->setAlignment(Qt::AlignCenter);
  lp->addWidget(_precedente);
  lp->addWidget(_page, 1);
  lp->addWidget(_suivante);
  racine->addWidget(pied);

  // A file that loads but has no page counts as a failure too. Everything that depends on the
  // outcome must already exist here, since visibility and enabled state are set just below.
  const bool ouvert = _document->load(chemin) == QPdfDocument::Error::None && _document->pageCount() > 0;
  _vue->setVisible(ouvert);
  pied->setVisible(ouvert);
  erreur->setVisible(!ouvert);
  // The back button is left out of this list so that the user can still leave after a failed load.
  for (auto* b : {moins, plus, ajuster, imprimer, partager}) b->setEnabled(ouvert);
  imprimer->setVisible(bool(impressionLirePdf()));

  // Multiplies the view's factor and keeps it between 0.25 and 4: enlarging from 3.5 would give
  // 4.375 and stops at 4. The custom mode is needed for the factor to apply, as fitting to the
  // width computes its own scale.
  const auto zoomer = [this](double facteur) {
    const double z = std::clamp(_vue->zoomFactor() * facteur, kZoomMinLirePdf, kZoomMaxLirePdf);
    _vue->setZoomMode(QPdfView::ZoomMode::Custom);
    _vue->setZoomFactor(z);
  };
  // The two steps are inverses, 0.8 and 1.25, so enlarging then reducing returns to the starting
  // factor unless a bound was reached.
  connect(moins, &QToolButton::clicked, this, [zoomer] { zoomer(1 / 1.25); });
  connect(plus, &QToolButton::clicked, this, [zoomer] { zoomer(1.25); });
  connect(ajuster, &QToolButton::clicked, this,
          [this] { _vue->setZoomMode(QPdfView::ZoomMode::FitToWidth); });
  connect(imprimer, &QToolButton::clicked, this, [this] {
    // Tested again at the click, because setImpression may have emptied the function since the
    // button was shown.
    if (impressionLirePdf())
      lancerTache(impressionLirePdf()(_chemin, this), QStringLiteral("Impression du PDF"));
  });
  connect(partager, &QToolButton::clicked, this, [this] {
    partage::partager({_chemin, QFileInfo(_chemin).fileName(), QString()});
  });
  connect(_precedente, &QPushButton::clicked, this, [this] { allerA(pageCourante() - 1); });
  connect(_suivante, &QPushButton::clicked, this, [this] { allerA(pageCourante() + 1); });
  // Scrolling changes the current page without passing through allerA, so the footer follows the
  // navigator's signal.
  connect(_vue->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, [this] { majPage(); });
  majPage();

  clavier::retour(this);
  // After a failed load the view is hidden and cannot take the focus, which goes to the back
  // button instead.
  clavier::premierFocus(this, ouvert ? static_cast<QWidget*>(_vue) : retour);
}

// The view resets its navigator while the children go, after this class is gone.
LirePDF::~LirePDF() { disconnect(_vue->pageNavigator(), nullptr, this, nullptr); }

// Pages count from 0 here and in allerA; only the text of the footer counts from 1.
int LirePDF::pageCourante() const { return _vue->pageNavigator()->currentPage(); }
int LirePDF::nombrePages() const { return _document->pageCount(); }
double LirePDF::zoom() const { return _vue->zoomFactor(); }

// A page outside the document is ignored, which covers the steps before the first page and past
// the last. The jump passes the present zoom factor so that changing page does not alter it.
void LirePDF::allerA(int page) {
  if (page < 0 || page >= nombrePages()) return;
  _vue->pageNavigator()->jump(page, QPointF(), _vue->zoomFactor());
  majPage();
}

void LirePDF::majPage() {
  const int n = nombrePages();
  const int p = pageCourante();
  // On the last of 3 pages, p is 2 and the text reads "Page 3 / 3"; the next button is then off
  // because 3 < 3 is false.
  _page->setText(QStringLiteral("Page %1 / %2").arg(std::min(p + 1, std::max(n, 1))).arg(n));
  _precedente->setEnabled(p > 0);
  _suivante->setEnabled(p + 1 < n);
}
