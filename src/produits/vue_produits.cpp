/*
 * Builds the shared parts of the product screens: labelled fields, the top bar, the centred form,
 * the floating button, dialog buttons and two dialogs. The widgets hang in Qt's parent tree, so
 * the pointers in the returned structs do not own them. A bar is built in steps: ouvrirBarre()
 * creates it, the caller fills its row, and fermerBarre() puts it into the screen's column. Both
 * dialogs open without blocking, so the caller's code goes on while they are shown.
 */
#include "produits/vue_produits.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/formats_date.h"
#include "core/horloge.h"
#include "ui/anneau.h"
#include "ui/barre_retour.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/surface.h"
#include "ui/voile.h"

namespace vueProduits {

// Loading wins over empty, so a list still being fetched is not announced as having no rows. When
// it returns false the pile is left untouched.
bool pageAttenteOuVide(QStackedWidget* pile, bool chargement, bool vide) {
  if (!chargement && !vide) return false;
  pile->setCurrentIndex(chargement ? 0 : 1);
  return true;
}

namespace {

class Progression : public QDialog {
 public:
  // Opens itself at the end of construction, so creating the object is enough to show it.
  Progression(QWidget* parent, const QString& nom) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName(nom);
    setAttribute(Qt::WA_StyledBackground);
    setProperty("role", "carte");
    auto* l = disposition::colonne(this, {28, 28, 28, 28});
    l->addWidget(new Anneau(36, this), 0, Qt::AlignCenter);
    poserVoile(this);
    open();
  }
  // Escape and a window close request both go through reject(), so the empty body keeps the dialog
  // open. The code that created it has to end it by another way, such as accept() or deletion.
  void reject() override {}
};

}  // namespace

QWidget* bloc(const QString& libelle, QWidget* champ, QWidget* parent, QWidget* bouton) {
  auto* w = new QWidget(parent);
  auto* l = disposition::colonne(w, {}, 4);
  // The parameter has the same name as the namespace; before "::" the compiler looks for
  // namespaces and types, so both can be used here.
  auto* t = libelle::enveloppe(libelle, w);
  // The buddy link and the accessible name below tie the label to the field for the keyboard and
  // for screen readers.
  t->setBuddy(champ);
  l->addWidget(t);
  auto* ligne = disposition::ligne(6);
  ligne->addWidget(champ, 1);
  if (bouton) ligne->addWidget(bouton);
  l->addLayout(ligne);
  champ->setAccessibleName(libelle);
  return w;
}

QToolButton* boutonChamp(const char* nom, const QString& texte, const QString& info, QWidget* parent) {
  auto* b = bouton::outil(texte, info, parent, QString::fromLatin1(nom), "icone-accent");
  return b;
}

QVBoxLayout* racine(QWidget* ecran, const QString& nom) {
  ecran->setObjectName(nom);
  ecran->setAutoFillBackground(true);
  auto* r = disposition::colonne(ecran, {}, 0);
  return r;
}

Barre ouvrirBarre(QWidget* ecran, const QString& nomRetour, std::function<void()> retour) {
  const BarreRetour b = barreRetour(ecran, nomRetour, std::move(retour));
  return {b.barre, b.ligne};
}

// Adds the logo to the end of the row, so whatever the caller wants at its left must already be
// there.
void fermerBarre(QWidget* ecran, const Barre& b, QVBoxLayout* racine) {
  auto* logo = new QLabel(b.widget);
  // The pixmap is requested for the screen's pixel ratio, to stay sharp on a dense display.
  logo->setPixmap(images::pixmap(QStringLiteral("assets/images/logomeruva_sombre.png"), QSize(32, 32),
                                 ecran->devicePixelRatioF()));
  b.rangee->addWidget(logo);
  racine->addWidget(b.widget);
}

QMenu* menuBarre(const Barre& b, const QString& nom, const QString& nomListe) {
  auto* bouton = bouton::outil(QStringLiteral("⋮"), QStringLiteral("Menu"), b.widget, nom);
  // InstantPopup opens the menu on the first press, with no separate click action on the button.
  bouton->setPopupMode(QToolButton::InstantPopup);
  bouton->setAutoRaise(true);
  auto* m = new QMenu(bouton);
  m->setObjectName(nomListe);
  bouton->setMenu(m);
  b.rangee->addWidget(bouton);
  return m;
}

// The caller places `defil` in its screen and adds the fields to `colonne`.
Formulaire formulaire(QWidget* parent, const QString& nom) {
  auto* defil = defilement::zone(parent);
  auto* porteur = surface::fond(defil, "transparent");
  auto* lp = disposition::ligne(porteur, {16, 16, 16, 24});
  auto* form = surface::fond(porteur, "transparent", nom);
  form->setMaximumWidth(720);
  auto* l = disposition::colonne(form, {}, 12);
  // Stretches of 1, 100 and 1 give a narrow window almost wholly to the form, about 98 % of the
  // width. Once the form reaches 720 the rest goes equally to both sides: with 1000 available,
  // about 140 each.
  lp->addStretch(1);
  lp->addWidget(form, 100);
  lp->addStretch(1);
  defil->setWidget(porteur);
  return {defil, form, l};
}

QPushButton* boutonRond(QWidget* ecran, const QString& nom, const QString& info) {
  auto* plus = bouton::simple(QStringLiteral("+"), ecran, "primaire", nom);
  plus->setToolTip(info);
  plus->setProperty("forme", "rond");
  // The fixed size is also what placerBoutonRond() relies on, as the button sits in no layout.
  plus->setFixedSize(56, 56);
  return plus;
}

// Must be called again whenever the screen changes size. On an 800 by 600 screen the button goes
// to x = 800 - 56 - 24 = 720 and y = 520. If no button has this name, nothing happens.
void placerBoutonRond(QWidget* ecran, const QString& nom) {
  if (auto* plus = ecran->findChild<QPushButton*>(nom)) {
    plus->move(ecran->width() - plus->width() - 24, ecran->height() - plus->height() - 24);
    // Keeps the button above sibling widgets created after it.
    plus->raise();
  }
}

Boutons boutonsDialogue(QDialog* d, QVBoxLayout* col, const QString& nomAnnuler, const QString& texteAction,
                        const QString& nomAction, const char* role) {
  auto* rangee = new QHBoxLayout;
  rangee->addStretch();
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", nomAnnuler);
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  // The action button is left unconnected: the caller decides what it does and when the dialog is
  // accepted.
  auto* action = bouton::simple(texteAction, d, role, nomAction);
  rangee->addWidget(annuler);
  rangee->addWidget(action);
  col->addLayout(rangee);
  return {rangee, annuler, action};
}

QDialog* progressionBloquante(QWidget* parent, const QString& nom) { return new Progression(parent, nom); }

void choisirDateExpiration(QWidget* ecran, QLineEdit* champ, const QString& nomOk) {
  auto* d = new QDialog(ecran);
  d->setObjectName(QStringLiteral("dialogueDate"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setWindowTitle(QStringLiteral("Date d'expiration"));
  auto* l = new QVBoxLayout(d);
  auto* cal = new QCalendarWidget(d);
  cal->setObjectName(QStringLiteral("calendrierExpiration"));
  cal->setMinimumDate(QDate(2000, 1, 1));
  cal->setMaximumDate(QDate(2100, 1, 1));
  // An empty or unreadable field starts the calendar on today's date; the field itself changes
  // only through a button or a chosen day.
  const QDate actuelle = QDate::fromString(champ->text().trimmed(), formatsDate::kJourStocke);
  cal->setSelectedDate(actuelle.isValid() ? actuelle : horloge::maintenant().date());
  l->addWidget(cal);
  // Cancelled, the field keeps its date; cleared, the product has none.
  auto* boutons = new QHBoxLayout;
  auto* effacer =
      bouton::simple(QStringLiteral("Effacer"), d, "discret", QStringLiteral("effacerDateExpiration"));
  auto* annuler =
      bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annulerDateExpiration"));
  auto* ok = bouton::simple(QStringLiteral("OK"), d, "primaire", nomOk);
  boutons->addWidget(effacer);
  boutons->addStretch(1);
  boutons->addWidget(annuler);
  boutons->addWidget(ok);
  l->addLayout(boutons);
  // The dialog does not block, so the field may be destroyed while it is open. The guarded pointer
  // then becomes null and the choice is dropped.
  QPointer<QLineEdit> cible(champ);
  const auto choisir = [d, cal, cible] {
    if (cible) cible->setText(cal->selectedDate().toString(formatsDate::kJourStocke));
    d->accept();
  };
  QObject::connect(ok, &QPushButton::clicked, d, choisir);
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  QObject::connect(effacer, &QPushButton::clicked, d, [d, cible] {
    if (cible) cible->clear();
    d->accept();
  });
  // Activating a day, by a double click or Enter, counts as OK.
  QObject::connect(cal, &QCalendarWidget::activated, d, choisir);
  clavier::retour(d);
  poserVoile(d);
  d->open();
}

}  // namespace vueProduits
