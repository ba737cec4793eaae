/*
 * Asks for a code through a text field that serves both the keyboard and a handheld scanner. The
 * constructor builds the message page and the field, and preparer() brings that page forward once
 * the event loop runs. Enter leads to valider(), which refuses a blank field or passes the trimmed
 * text to repondre(). The close button and the bar's back button both go through
 * elementsDocuments::retour() without a code.
 */
#include "documents/scanner_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "documents/elements_documents.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/libelle.h"
#include "ui/saisie.h"

ScannerScreen::ScannerScreen(QWidget* parent) : PageReponse(parent) {
  setObjectName(QStringLiteral("ScannerScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  auto barre = elementsDocuments::barre(this, QStringLiteral("Scanner un code"), true);
  barre.ligne->addWidget(elementsDocuments::logo(barre.cadre, 35));
  barre.ligne->addSpacing(8);
  connect(barre.retour, &QToolButton::clicked, this, [this] { elementsDocuments::retour(this); });
  racine->addWidget(barre.cadre);

  _corps = elementsDocuments::corpsNoir(this, racine);

  // The message sits in a scroll area, so the field and the close button stay reachable in a low
  // window.
  auto* defile = defilement::zone(_corps);
  auto* message = new QWidget;
  message->setObjectName(QStringLiteral("messageScanner"));
  auto* lm = disposition::colonne(message, {24, 24, 24, 24}, 0);
  lm->addStretch(1);
  // One column, as wide as a phone: wrapped text gets the height it needs.
  auto* colonne = new QWidget(message);
  colonne->setMaximumWidth(520);
  colonne->setMinimumWidth(280);
  auto* lc = disposition::colonne(colonne, {}, 0);
  auto* icone = new QLabel(colonne);
  icone->setPixmap(
      iconeDocument(IconeDocument::ordinateur, [] { return QColor(255, 255, 255, 97); }).pixmap(62, 62));
  icone->setAlignment(Qt::AlignCenter);
  lc->addWidget(icone);
  lc->addSpacing(16);
  auto* titre = libelle::simple(QStringLiteral("Pas de scan par caméra sur ce poste"), colonne, {},
                                QStringLiteral("titreScanner"));
  titre->setAlignment(Qt::AlignCenter);
  titre->setWordWrap(true);
  QFont ft = titre->font();
  ft.setPointSizeF(14);
  ft.setBold(true);
  titre->setFont(ft);
  lc->addWidget(titre);
  lc->addSpacing(8);
  auto* texte =
      new QLabel(QStringLiteral("Saisissez le code au clavier, ou branchez une douchette : elle se comporte "
                                "comme un clavier et valide toute seule."),
                 message);
  texte->setObjectName(QStringLiteral("texteScanner"));
  texte->setAlignment(Qt::AlignCenter);
  texte->setWordWrap(true);
  lc->addWidget(texte);
  lc->addSpacing(20);
  _champ = saisie::champ(colonne, QStringLiteral("champScanner"), QStringLiteral("Code scanné"));
  _champ->setAlignment(Qt::AlignCenter);
  _champ->setMinimumHeight(48);
  lc->addWidget(_champ);
  lc->addSpacing(8);
  auto* fermer = bouton::simple(QStringLiteral("Fermer"), colonne, {}, QStringLiteral("fermerScanner"));
  fermer->setFlat(true);
  lc->addWidget(fermer, 0, Qt::AlignHCenter);
  // The column takes six parts out of eight, within its limits: 400 pixels of room give it about
  // 300, and 1000 would give 750 but stop at 520.
  auto* rangee = new QHBoxLayout;
  rangee->addStretch(1);
  rangee->addWidget(colonne, 6);
  rangee->addStretch(1);
  lm->addLayout(rangee);
  lm->addStretch(1);
  defile->setWidget(message);
  // preparer() shows this page by index 1, so it has to stay second in _corps.
  _corps->addWidget(defile);

  connect(fermer, &QPushButton::clicked, this, [this] { elementsDocuments::retour(this); });
  // The scanner's Enter ends the code; the field owns it.
  connect(_champ, &QLineEdit::returnPressed, this, &ScannerScreen::valider);
  clavier::retour(this);
  clavier::premierFocus(this, _champ);
  // Runs after the constructor has returned; until then etat() still answers verification. With
  // this as the receiver, the call is dropped if the screen is destroyed first.
  QTimer::singleShot(0, this, &ScannerScreen::preparer);
}

void ScannerScreen::preparer() {
  // Nothing to check on the desktop: no camera is started and no permission asked.
  _etat = Etat::indisponible;
  _corps->setCurrentIndex(1);
  // The page has just become the current one, so the field can take the focus. A hidden screen
  // leaves it where it is.
  if (isVisible()) _champ->setFocus();
}

void ScannerScreen::valider() {
  // Blanks around the code are removed, so " 1234 " answers "1234". A field with nothing but
  // spaces shows the error and the screen goes on waiting.
  const QString code = _champ->text().trimmed();
  if (code.isEmpty()) {
    erreurChamp::montrer(_champ, QStringLiteral("Aucun code lu."));
    return;
  }
  repondre(code);
}
