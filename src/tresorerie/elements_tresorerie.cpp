/*
 * Builds the widgets the treasury screens have in common: title bars, labelled form fields, bottom
 * sheets, a confirmation and a few widgets that paint themselves. A form starts with feuille,
 * which closes its field layout with a stretch; champ, liste, selecteurCompte and champMontant
 * then take such a layout as `z` and insert their block just above its last item. These fields use
 * their label as both object name and accessible name, so rewording a label also changes the name
 * code finds them by. No state is shared between the functions; each painted widget keeps what it
 * needs from its constructor.
 */
#include "tresorerie/elements_tresorerie.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/feuille_bas.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/question_confirmation.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace elementsTreso {

// The pointer form of dynamic_cast gives null instead of throwing, so ErreurMeruva and its
// subclasses get the prefix and every other exception keeps its bare text.
QString avecException(const std::exception& e) {
  if (dynamic_cast<const ErreurMeruva*>(&e)) return QStringLiteral("Exception: ") + texteErreur(e);
  return texteErreur(e);
}

// Cuts the first "Exception: " wherever it stands; 11 is the length of that text, colon and space
// included. "Exception: solde insuffisant" becomes "solde insuffisant", a text without it comes
// back unchanged, and a second occurrence stays.
QString sansException(const QString& t) {
  QString r = t;
  const int i = r.indexOf(QStringLiteral("Exception: "));
  if (i >= 0) r.remove(i, 11);
  return r;
}

QFrame* barre(QWidget* ecran, const QString& titre) {
  auto* b = surface::cadre(ecran, "barre", QStringLiteral("barreTitre"));
  b->setMinimumHeight(60);
  auto* ligne = disposition::ligne(b, {8, 4, 12, 4});
  auto* fleche =
      bouton::outil(QStringLiteral("←"), QStringLiteral("Retour"), b, QStringLiteral("retour"), "retour");
  ligne->addWidget(fleche);
  auto* t = libelle::enveloppe(titre, b, "titre");
  t->setObjectName(QStringLiteral("titrePage"));
  police::gras(t);
  ligne->addWidget(t, 1);
  return b;
}

namespace {
// A line edit used as a button: it shows a value but takes no typing, and hands clicks, Space and
// F4 to the action given at construction. An empty action is allowed and leaves it a plain
// read-only field.
class ChampCliquable : public QLineEdit {
 public:
  ChampCliquable(const QString& nom, std::function<void()> action, QWidget* parent)
      : QLineEdit(parent), _action(std::move(action)) {
    setObjectName(nom);
    setReadOnly(true);
    setMinimumHeight(40);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    // QLineEdit finishes its own handling of the release before the action runs.
    QLineEdit::mouseReleaseEvent(e);
    if (_action) _action();
  }
  void keyPressEvent(QKeyEvent* e) override {
    // Returning here keeps the key from QLineEdit. Other keys, and these two when there is no
    // action, go on to the base class, so Tab and copying still work.
    if (_action && (e->key() == Qt::Key_Space || e->key() == Qt::Key_F4)) {
      _action();
      return;
    }
    QLineEdit::keyPressEvent(e);
  }

 private:
  std::function<void()> _action;
};
}  // namespace

QFrame* barreRapportCaisse(QWidget* ecran, const QString& nomRetour, std::function<void()> retour) {
  auto* b = surface::cadre(ecran, "barre");
  b->setFixedHeight(60);
  auto* lb = new QHBoxLayout(b);
  auto* fleche = new QToolButton(b);
  fleche->setObjectName(nomRetour);
  fleche->setProperty("role", "retour");
  fleche->setIcon(ecran->style()->standardIcon(QStyle::SP_ArrowBack));
  // `ecran` is the context object, so the connection ends with the screen and `retour` cannot run
  // after the screen it works on is gone.
  QObject::connect(fleche, &QToolButton::clicked, ecran, std::move(retour));
  lb->addWidget(fleche);
  auto* titre = libelle::simple(QStringLiteral("Rapport de Trésorerie"), b, "titre");
  lb->addWidget(titre, 1);
  lb->addWidget(new ImageTheme(QStringLiteral("assets/images/logomeruva.png"), QSize(40, 36), b));
  return b;
}

QLineEdit* champCliquable(QVBoxLayout* col, QWidget* parent, const QString& libelle, const QString& nom,
                          const QIcon& icone, std::function<void()> action) {
  auto* l = new QLabel(libelle, parent);
  l->setProperty("role", "sous-titre");
  col->addWidget(l);
  // The field takes a copy of `action`, because the icon's lambda further down moves the original
  // away. Moving it here instead would leave the icon with an empty function.
  auto* c = new ChampCliquable(nom, action, parent);
  // The icon inside the field opens the picker too: a click on it never reaches the field.
  QAction* ouvrir = c->addAction(icone, QLineEdit::TrailingPosition);
  ouvrir->setObjectName(nom + QStringLiteral("Icone"));
  QObject::connect(ouvrir, &QAction::triggered, c, [action = std::move(action)] {
    if (action) action();
  });
  col->addWidget(c);
  return c;
}

QToolButton* boutonIcone(const QString& t, const QString& bulle, const QString& nom, QWidget* parent) {
  auto* b = bouton::outil(t, bulle, parent, nom, "icone");
  // The visible text is only a glyph, so the tooltip also serves as the name that assistive tools
  // read out.
  b->setAccessibleName(bulle);
  return b;
}

QFrame* carte(QWidget* parent, const QString& nom) {
  auto* c = new QFrame(parent);
  c->setObjectName(nom);
  c->setAttribute(Qt::WA_StyledBackground);
  c->setProperty("role", "carte");
  return c;
}

QDialog* feuille(QWidget* ecran, const QString& nom, const QString& titre, int pourcentHauteur) {
  const FeuilleBas f = feuilleBas(ecran, nom, titre, 10);
  QFont police = f.titre->font();
  police.setPointSizeF(13.5);
  police.setBold(true);
  f.titre->setFont(police);
  f.corps->setObjectName(QStringLiteral("champsFeuille"));
  // This stretch has to stay the last item, since ajouterChampTreso inserts at count - 1. With the
  // stretch alone the count is 1 and the first field goes to index 0; the next one sees 2 and goes
  // to index 1, so fields keep the order of the calls.
  f.corps->addStretch(1);
  if (QWidget* fenetre = ecran->window()) {
    // The height is a whole-number percentage of the window, capped at the window itself: 85 in a
    // window 800 high gives 680, and 120 would give 800. The width follows the window up to 680.
    const int h = std::min(fenetre->height() * pourcentHauteur / 100, fenetre->height());
    const int w = std::min(fenetre->width(), 680);
    poserEnBas(f.dialogue, fenetre, QSize(w, h));
  }
  return f.dialogue;
}

namespace {
// Fields go before the stretch that keeps them at the top.
void ajouterChampTreso(QVBoxLayout* z, QWidget* w) { z->insertWidget(std::max(0, z->count() - 1), w); }

// Stacks a caption (icon, two spaces, label) over a row holding `champ`, and takes the field over
// as a child of the block. `ligneOut` gives the caller that row, to put something beside the field
// as champMontant does; the block is not yet in any form layout when it is returned.
QWidget* blocChampTreso(QWidget* parent, const QString& label, const QString& icone, QWidget* champ,
                        QHBoxLayout** ligneOut = nullptr) {
  auto* bloc = new QWidget(parent);
  auto* col = disposition::colonne(bloc, {}, 3);
  col->addWidget(libelle::enveloppe(icone + QStringLiteral("  ") + label, bloc, "petit"));
  auto* ligne = disposition::ligne(6);
  champ->setParent(bloc);
  ligne->addWidget(champ, 1);
  col->addLayout(ligne);
  if (ligneOut) *ligneOut = ligne;
  return bloc;
}
}  // namespace

QLineEdit* champ(QVBoxLayout* z, QWidget* parent, const QString& label, const QString& icone,
                 const QString& valeur, const QString& aide) {
  // Created without a parent: blocChampTreso gives it one, and the block then owns it.
  auto* e = new QLineEdit(valeur);
  e->setObjectName(label);
  e->setAccessibleName(label);
  e->setMinimumHeight(38);
  QWidget* bloc = blocChampTreso(parent, label, icone, e);
  if (!aide.isEmpty()) {
    auto* a = libelle::enveloppe(aide, bloc, "petit");
    // Caps the help text at two lines plus 2 pixels, so a long hint cannot push the other fields
    // down; a line spacing of 15 gives 32.
    a->setMaximumHeight(a->fontMetrics().lineSpacing() * 2 + 2);
    bloc->layout()->addWidget(a);
  }
  ajouterChampTreso(z, bloc);
  return e;
}

QComboBox* liste(QVBoxLayout* z, QWidget* parent, const QString& label, const QString& icone,
                 const QStringList& elements) {
  auto* c = new QComboBox;
  c->setObjectName(label);
  c->setAccessibleName(label);
  c->setMinimumHeight(38);
  c->addItems(elements);
  ajouterChampTreso(z, blocChampTreso(parent, label, icone, c));
  return c;
}

QComboBox* selecteurCompte(QVBoxLayout* z, QWidget* parent, const QString& label, const Rows& comptes,
                           const Row& choisi) {
  // The list starts empty because each entry added below also carries its account's "iu", which
  // addItems could not attach.
  QComboBox* c = liste(z, parent, label, QStringLiteral("👛"), {});
  for (const Row& r : comptes)
    c->addItem(r.value(QStringLiteral("nom")).toString(), r.value(QStringLiteral("iu")));
  // Looks up the account by "iu" and not by name, so two accounts with one name stay distinct.
  // When it is not found the index is -1, and the first account is taken, or no selection if there
  // are no accounts.
  const int i = c->findData(choisi.value(QStringLiteral("iu")));
  c->setCurrentIndex(i < 0 ? (comptes.isEmpty() ? -1 : 0) : i);
  // Sizes the box for about 12 characters rather than the longest account name, which could
  // otherwise widen the whole sheet.
  c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  c->setMinimumContentsLength(12);
  return c;
}

QLineEdit* champMontant(QVBoxLayout* z, QWidget* parent, QLabel** aide) {
  auto* e = new QLineEdit;
  e->setObjectName(QStringLiteral("Montant"));
  e->setAccessibleName(QStringLiteral("Montant"));
  e->setMinimumHeight(38);
  e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  // Filled by blocChampTreso, and needed to place the suffix on the same row as the field. Suffix
  // and balance hint start empty; the caller reaches the hint through `aide`, which must not be
  // null.
  QHBoxLayout* ligne = nullptr;
  QWidget* bloc = blocChampTreso(parent, QStringLiteral("Montant"), QStringLiteral("🔢"), e, &ligne);
  auto* suffixe = libelle::enveloppe(QString(), bloc, "accent");
  suffixe->setObjectName(QStringLiteral("suffixeMontant"));
  ligne->addWidget(suffixe);
  *aide = libelle::enveloppe(QString(), bloc, "petit");
  (*aide)->setObjectName(QStringLiteral("aideSolde"));
  bloc->layout()->addWidget(*aide);
  ajouterChampTreso(z, bloc);
  return e;
}

// Not a coroutine itself: it hands back the task of questionConfirmation::demander, and the
// by-value strings are moved straight into that call.
QCoro::Task<bool> confirmer(QWidget* ecran, QString nom, QString titre, QString t, QString non, QString oui) {
  return questionConfirmation::demander(ecran, std::move(nom), std::move(titre), std::move(t), std::move(non),
                                        std::move(oui));
}

PastilleGenre::PastilleGenre(const QString& genre, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("pastilleGenre"));
  // The kind is compared in lower case, so "Banque" and "BANQUE" give the same badge. An unknown
  // or empty kind gets the last branch, while the tooltip keeps the text as received.
  const QString g = genre.toLower();
  if (g == QLatin1String("banque")) {
    _icone = QStringLiteral("🏦");
    _couleur = QColor(0x3F, 0x51, 0xB5);
  } else if (g == QLatin1String("mobile money")) {
    _icone = QStringLiteral("📱");
    _couleur = QColor(0xFF, 0x57, 0x22);
  } else if (g == QLatin1String("coffre")) {
    _icone = QStringLiteral("🔒");
    _couleur = QColor(0x79, 0x55, 0x48);
  } else if (g == QLatin1String("caisse centrale")) {
    _icone = QStringLiteral("🧾");
    _couleur = QColor(0x00, 0x96, 0x88);
  } else {
    _icone = QStringLiteral("🐷");
    _couleur = QColor(0x60, 0x7D, 0x8B);
  }
  setFixedSize(44, 44);
  setToolTip(genre);
}

void PastilleGenre::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor fond = _couleur;
  fond.setAlphaF(0.18);
  p.setPen(QPen(_couleur, 1.5));
  p.setBrush(fond);
  // One pixel is taken off each side so that the 1.5 wide outline is not clipped at the widget's
  // edge.
  p.drawEllipse(rect().adjusted(1, 1, -1, -1));
  QFont f = font();
  f.setPixelSize(20);
  p.setFont(f);
  p.setPen(_couleur);
  p.drawText(rect(), Qt::AlignCenter, _icone);
}

BadgeMontant::BadgeMontant(const QString& t, bool negatif, bool total, QWidget* parent)
    : QLabel(t, parent), _negatif(negatif), _total(total) {
  setTextFormat(Qt::PlainText);
  QFont f = font();
  f.setBold(true);
  // A total is a quarter larger: a 12 point font becomes 15.
  if (total) f.setPointSizeF(f.pointSizeF() * 1.25);
  setFont(f);
}

// Adds 24 to the text's width and 10 to its height, so the rounded ends stay clear of the digits:
// a text of 60 by 16 asks for 84 by 26.
QSize BadgeMontant::sizeHint() const {
  const QSize s = fontMetrics().size(0, text());
  return {s.width() + 24, s.height() + 10};
}

void BadgeMontant::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool sombre = theme::estSombre();
  QColor fond, encre;
  // A total is tested first, so it keeps the accent colours even when it is negative. The theme is
  // read at each paint, so a repaint is enough to follow a change of theme.
  if (_total) {
    fond = theme::couleurs().accent;
    encre = theme::couleurs().surAccent;
  } else if (_negatif) {
    fond = sombre ? QColor(0x5A, 0x1A, 0x1A) : QColor(0xFD, 0xE7, 0xE7);
    encre = sombre ? QColor(0xFF, 0xB4, 0xAB) : QColor(0xB7, 0x1C, 0x1C);
  } else {
    fond = sombre ? QColor(0x1B, 0x4D, 0x24) : QColor(0xE6, 0xF4, 0xEA);
    encre = sombre ? QColor(0xA5, 0xE0, 0xAE) : QColor(0x1B, 0x5E, 0x20);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(fond);
  // A radius of half the height turns the ends into half circles, whatever the font size.
  p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
  p.setPen(encre);
  p.setFont(font());
  p.drawText(rect(), Qt::AlignCenter, text());
}

BoutonAction::BoutonAction(const QString& t, const QColor& couleur, QWidget* parent)
    : QPushButton(t, parent), _couleur(couleur) {
  setMinimumHeight(44);
  setMinimumWidth(120);
  setCursor(Qt::PointingHandCursor);
  QFont f = font();
  f.setBold(true);
  setFont(f);
}

// Replaces the whole drawing of QPushButton, so the pressed, hovered and focused looks exist only
// through the tests here. Pressed comes before hovered because the pointer is normally over a
// button being pressed.
void BoutonAction::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor fond = _couleur;
  if (isDown())
    fond = fond.darker(120);
  else if (underMouse())
    fond = fond.lighter(110);
  p.setPen(Qt::NoPen);
  p.setBrush(fond);
  p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 10, 10);
  if (hasFocus()) {
    p.setPen(QPen(theme::couleurs().anneau, 2));
    p.setBrush(Qt::NoBrush);
    // The ring lies one pixel outside the filled shape, with a radius one larger (11 against 10)
    // so that both curves run parallel.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 11, 11);
  }
  p.setPen(Qt::white);
  p.setFont(font());
  p.drawText(rect(), Qt::AlignCenter, text());
}

bool FiltreSansEchap::eventFilter(QObject* o, QEvent* e) {
  // Returning true ends the delivery, so the watched object never sees the key press. It works
  // only on objects this filter has been installed on; all other events pass through.
  if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) return true;
  return QObject::eventFilter(o, e);
}

}  // namespace elementsTreso
