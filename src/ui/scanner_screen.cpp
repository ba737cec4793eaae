/*
 * Lays out a bar with a back arrow and, below it, a card around a single text field, filled by a
 * reader that types like a keyboard or by hand. Enter and the button both lead to valider(), which
 * answers with the trimmed text or shows an error and keeps the page open. The back arrow gives no
 * answer of its own: it asks the navigator to leave the page.
 */
#include "ui/scanner_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <iterator>

#include "ui/clavier.h"
#include "ui/erreur_champ.h"
#include "ui/icone_theme.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {
// Draws a decorative barcode that scales with the size given. The widths add up to 31 units and
// the 18 spacings of 0.6 to 10.8; with the left margin of 2 that makes 43.8, which fits the 44
// units of the width. Changing the table means checking that sum again.
void dessinerCodeBarresScanner(QPainter& p, const QSizeF& t, const QColor& c) {
  static const double largeurs[] = {2, 1, 3, 1, 1, 2, 1, 3, 2, 1, 1, 3, 1, 2, 2, 1, 3, 1};
  const double unite = t.width() / 44.0;
  double x = unite * 2;
  for (int i = 0; i < int(std::size(largeurs)); ++i) {
    // Even entries are bars, odd ones blanks. Between the first two bars there are 0.6 + 1 + 0.6 =
    // 2.2 units.
    if (i % 2 == 0) p.fillRect(QRectF(x, t.height() * 0.12, largeurs[i] * unite, t.height() * 0.76), c);
    x += largeurs[i] * unite + unite * 0.6;
  }
}
}  // namespace

ScannerScreen::ScannerScreen(QWidget* parent) : PageReponse(parent) {
  setObjectName(QStringLiteral("ScannerScreen"));
  auto* racine = new QVBoxLayout(this);
  racine->setContentsMargins(0, 0, 0, 0);
  racine->setSpacing(0);

  auto* barre = new QFrame(this);
  barre->setProperty("role", "barre");
  barre->setFixedHeight(52);
  auto* lb = new QHBoxLayout(barre);
  lb->setContentsMargins(8, 0, 12, 0);
  auto* retour = new QToolButton(barre);
  retour->setObjectName(QStringLiteral("retourScanner"));
  retour->setText(QStringLiteral("←"));
  retour->setToolTip(QStringLiteral("Retour"));
  connect(retour, &QToolButton::clicked, this, [this] {
    // Leaves only when this page is on top, so that a late click cannot close another one.
    if (auto* nav = Navigateur::de(this); nav && nav->courant() == this) nav->back();
  });
  lb->addWidget(retour);
  auto* titre = new QLabel(QStringLiteral("Scanner un code"), barre);
  titre->setProperty("role", "titre");
  lb->addWidget(titre, 1);
  racine->addWidget(barre);

  auto* corps = new QWidget(this);
  auto* lc = new QVBoxLayout(corps);
  lc->setContentsMargins(24, 32, 24, 24);
  lc->addStretch(1);
  auto* carte = new QFrame(corps);
  carte->setProperty("role", "carte");
  carte->setMinimumWidth(400);
  carte->setMaximumWidth(520);
  auto* lcarte = new QVBoxLayout(carte);
  lcarte->setContentsMargins(24, 24, 24, 24);
  lcarte->setSpacing(10);
  auto* icone = new QLabel(carte);
  icone->setPixmap(iconeTheme(dessinerCodeBarresScanner, theme::accent).pixmap(QSize(96, 64)));
  icone->setAlignment(Qt::AlignCenter);
  lcarte->addWidget(icone);
  auto* consigne = new QLabel(QStringLiteral("Présentez le code-barres ou le code QR au lecteur."), carte);
  consigne->setWordWrap(true);
  consigne->setAlignment(Qt::AlignCenter);
  lcarte->addWidget(consigne);
  auto* aide = new QLabel(QStringLiteral("Le code peut aussi être tapé puis validé avec Entrée."), carte);
  aide->setProperty("role", "discret");
  aide->setWordWrap(true);
  aide->setAlignment(Qt::AlignCenter);
  lcarte->addWidget(aide);
  _champ = new QLineEdit(carte);
  _champ->setObjectName(QStringLiteral("champScanner"));
  _champ->setPlaceholderText(QStringLiteral("Code scanné"));
  _champ->setProperty("taille", "grand");
  _champ->setMinimumHeight(52);
  _champ->setAlignment(Qt::AlignCenter);
  lcarte->addWidget(_champ);
  auto* valider = new QPushButton(QStringLiteral("Valider"), carte);
  valider->setObjectName(QStringLiteral("validerScan"));
  valider->setProperty("role", "primaire");
  // The local button hides the method of the same name, hence this->.
  connect(valider, &QPushButton::clicked, this, [this] { this->valider(); });
  lcarte->addWidget(valider);
  lc->addWidget(carte, 0, Qt::AlignHCenter);
  // One part of the free height above the card, two below: 300 spare pixels give 100 and 200.
  lc->addStretch(2);
  racine->addWidget(corps, 1);

  // The scanner's Enter ends the code; the field owns it.
  connect(_champ, &QLineEdit::returnPressed, this, [this] { this->valider(); });
  clavier::retour(this);
  // The reader types wherever the focus is, so the field needs it from the start.
  clavier::premierFocus(this, _champ);
}

void ScannerScreen::valider() {
  // A field holding only spaces counts as empty.
  const QString code = _champ->text().trimmed();
  if (code.isEmpty()) {
    erreurChamp::montrer(_champ, QStringLiteral("Aucun code lu."));
    return;
  }
  repondre(code);
}
