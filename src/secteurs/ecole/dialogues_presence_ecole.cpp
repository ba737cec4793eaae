/*
 * Builds the attendance dialogs in code and runs them as coroutines: each creates a QDialog
 * parented to the screen's window, lays out its widgets, then awaits dialogueDate::attendre for
 * the answer. The hour picker and the departure sheet give an empty optional unless the dialog was
 * accepted, whereas the scan result starts its wait as a separate task and returns the dialog at
 * once. The departure sheet opens the hour picker over itself and gets the new hour through a
 * shared string. A window may go away during a wait, so widgets are touched afterwards only once a
 * QPointer has been tested.
 */
#include "secteurs/ecole/dialogues_presence_ecole.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <memory>

#include "core/formats_date.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/feuille_bas.h"
#include "ui/libelle.h"
#include "ui/saisie.h"
#include "ui/theme.h"

namespace dialoguesPresenceEcole {
namespace {
QPushButton* boutonAction(const QString& texte, const char* nom, const char* role, QWidget* parent) {
  auto* b = bouton::simple(texte, parent, role, QString::fromLatin1(nom));
  return b;
}

// A frameless sheet along the bottom of the window, as wide as a phone at most.
void placerFeuille(QDialog* d, QWidget* contenu) {
  // Without a parent there is no window to measure against, so the sheet keeps the geometry it
  // has.
  QWidget* fenetre = d->parentWidget() ? d->parentWidget()->window() : nullptr;
  if (!fenetre) return;
  // A window 1280 wide gives a sheet of 640; one 400 wide gives a sheet of 400.
  const int w = std::min(fenetre->width(), 640);
  // The scrolling column hides its height from the sheet: the content's own decides.
  contenu->adjustSize();
  // The extra 24 leaves room for the grip and margin above the content, and at least 40 of the
  // window stays uncovered. In a window 600 high, content of 300 gives 324, while content of 700
  // is held to 560 and scrolls.
  const int h = std::min(contenu->sizeHint().height() + 24, fenetre->height() - 40);
  poserEnBas(d, fenetre, QSize(w, h));
}

// feuilleSortie recognises "Autre" by its text and falls back on the first entry, so both the
// spelling and the order matter.
const QStringList& motifs() {
  static const QStringList m{QStringLiteral("Maladie"), QStringLiteral("Imprévu officiel autorisé"),
                             QStringLiteral("Rendez-vous médical"), QStringLiteral("Autre")};
  return m;
}
}  // namespace
}  // namespace dialoguesPresenceEcole

namespace dialoguesPresence {

QCoro::Task<std::optional<QString>> choisirHeure(QWidget* ecran, QTime depart) {
  QPointer<QDialog> d = new QDialog(ecran->window());
  d->setObjectName(QStringLiteral("dialogueHeurePresence"));
  d->setWindowTitle(QStringLiteral("Choisir l'heure"));
  d->setMinimumWidth(320);
  auto* l = disposition::colonne(d, {22, 20, 22, 16}, 14);
  auto* t = libelle::enveloppe(d->windowTitle(), d, "titre");
  l->addWidget(t);
  auto* champ = new QTimeEdit(depart, d);
  champ->setObjectName(QStringLiteral("champHeurePresence"));
  // The same format is used to show the hour, to return it and, in feuilleSortie, to parse it
  // back; the three must stay alike.
  champ->setDisplayFormat(formatsDate::kHeure);
  QFont f = champ->font();
  f.setPointSizeF(f.pointSizeF() * 1.6);
  champ->setFont(f);
  champ->setAlignment(Qt::AlignCenter);
  champ->setMinimumSize(200, 52);
  champ->setButtonSymbols(QAbstractSpinBox::NoButtons);  // typed or moved with the arrow keys
  l->addWidget(champ);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  auto* annuler =
      dialoguesPresenceEcole::boutonAction(QStringLiteral("Annuler"), "annulerHeurePresence", "lien", d);
  auto* ok = dialoguesPresenceEcole::boutonAction(QStringLiteral("OK"), "okHeurePresence", "primaire", d);
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  boutons->addWidget(annuler);
  boutons->addWidget(ok);
  l->addLayout(boutons);
  clavier::premierFocus(d, champ);
  clavier::actionPrincipale(d, ok);
  clavier::retour(d);
  const int reponse = co_await dialogueDate::attendre(d);
  // The dialog is null here if it was destroyed during the wait. It is tested before the field is
  // read, because the field is its child and would have gone with it.
  if (!d || reponse != QDialog::Accepted) co_return std::nullopt;
  co_return champ->time().toString(formatsDate::kHeure);
}

// Collects the hour, the early-leave box and the reason in one sheet, and reads the widgets only
// after acceptance. The screen is dereferenced at once, so it must not be null.
QCoro::Task<std::optional<Sortie>> feuilleSortie(QWidget* ecran, QString nomComplet, QTime maintenant) {
  QPointer<QDialog> d = new QDialog(ecran->window());
  d->setObjectName(QStringLiteral("feuilleSortiePresence"));
  d->setWindowTitle(QStringLiteral("Sortie — ") + nomComplet);
  d->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  d->setAttribute(Qt::WA_StyledBackground);
  d->setProperty("role", QStringLiteral("feuille"));
  auto* racine = disposition::colonne(d, {0, 8, 0, 0});
  auto* poignee = new QLabel(d);
  poignee->setProperty("role", QStringLiteral("poignee"));
  poignee->setFixedSize(48, 5);
  racine->addWidget(poignee, 0, Qt::AlignHCenter);
  // The whole form, save button included, sits in the scrolling zone, so it can still be reached
  // when the window is too low to show it all.
  auto* defile = defilement::zone(d);
  auto* contenu = new QWidget(defile);
  auto* col = disposition::colonne(contenu, {24, 8, 24, 18}, 10);
  defile->setWidget(contenu);
  racine->addWidget(defile);

  auto* titre = libelle::enveloppe(d->windowTitle(), contenu, "titre");
  titre->setObjectName(QStringLiteral("titreSortiePresence"));
  col->addWidget(titre);
  // The hour is held by a shared pointer because the picker runs as a task of its own: it may
  // write the value after this coroutine's locals are gone.
  auto heure = std::make_shared<QString>(maintenant.toString(formatsDate::kHeure));
  auto* boutonHeure = dialoguesPresenceEcole::boutonAction(QStringLiteral("Heure de sortie : ") + *heure,
                                                           "heureSortiePresence", "secondaire", contenu);
  col->addWidget(boutonHeure);
  auto* precoce = new QCheckBox(QStringLiteral("Retour prématuré"), contenu);
  precoce->setObjectName(QStringLiteral("retourPremature"));
  col->addWidget(precoce);
  auto* aide = libelle::enveloppe(QStringLiteral("Sortie avant l'heure normale (maladie, imprévu officiel…)"),
                                  contenu, "petit");
  col->addWidget(aide);
  auto* blocMotif = new QWidget(contenu);
  auto* lm = disposition::colonne(blocMotif, {});
  auto* libelleMotif = libelle::enveloppe(QStringLiteral("Motif"), blocMotif);
  auto* motif = new QComboBox(blocMotif);
  motif->setObjectName(QStringLiteral("motifSortie"));
  // Strong focus leaves out the wheel, so scrolling the sheet with the pointer over the list does
  // not give it the focus.
  motif->setFocusPolicy(Qt::StrongFocus);
  motif->addItems(dialoguesPresenceEcole::motifs());
  libelleMotif->setBuddy(motif);
  auto* autre = saisie::champ(blocMotif, QStringLiteral("motifAutre"), QStringLiteral("Préciser le motif"));
  lm->addWidget(libelleMotif);
  lm->addWidget(motif);
  lm->addWidget(autre);
  col->addWidget(blocMotif);
  col->addStretch();
  auto* enregistrer = dialoguesPresenceEcole::boutonAction(QStringLiteral("Enregistrer la sortie"),
                                                           "enregistrerSortie", "primaire", contenu);
  enregistrer->setMinimumHeight(44);
  col->addWidget(enregistrer);

  // Showing or hiding the reason changes the content's height, hence the new placement each time.
  // The free-text field lies inside the reason block, so it is seen only when the box is ticked
  // and "Autre" is chosen.
  const std::function<void()> afficher = [=] {
    blocMotif->setVisible(precoce->isChecked());
    autre->setVisible(motif->currentText() == QLatin1String("Autre"));
    if (d) dialoguesPresenceEcole::placerFeuille(d, contenu);
  };
  // Run once by hand, since the signals fire only on a change: the box starts unticked and the
  // reason must start hidden.
  afficher();
  QObject::connect(precoce, &QCheckBox::toggled, d, afficher);
  QObject::connect(motif, &QComboBox::currentIndexChanged, d, afficher);
  QObject::connect(enregistrer, &QPushButton::clicked, d, &QDialog::accept);
  QObject::connect(boutonHeure, &QPushButton::clicked, d, [d, boutonHeure, heure] {
    // The coroutine lambda captures nothing and takes all it needs as parameters. Parameters are
    // kept in the coroutine's frame, whereas captures would die with the lambda object at the end
    // of the click, while the picker is still open.
    auto choisir = [](QPointer<QDialog> dlg, QPointer<QPushButton> b,
                      std::shared_ptr<QString> h) -> QCoro::Task<> {
      // The picker starts from the hour last chosen, not from the present time, and opens over the
      // sheet because the sheet is passed as its screen.
      const auto t = co_await choisirHeure(dlg, QTime::fromString(*h, formatsDate::kHeure));
      // Cancelling leaves the earlier hour in place; the button is tested because the sheet may
      // have been destroyed meanwhile.
      if (!t || !b) co_return;
      *h = *t;
      b->setText(QStringLiteral("Heure de sortie : ") + *h);
    };
    lancerTache(choisir(d, boutonHeure, heure), QStringLiteral("Heure de sortie"));
  });
  clavier::premierFocus(d, boutonHeure);
  clavier::retour(d);
  dialoguesPresenceEcole::placerFeuille(d, contenu);
  const int reponse = co_await dialogueDate::attendre(d);
  if (!d || reponse != QDialog::Accepted) co_return std::nullopt;
  Sortie s;
  s.heure = *heure;
  s.prematuree = precoce->isChecked();
  // The reason is filled in only for an early leave, so one picked before the box was unticked
  // again is dropped.
  if (s.prematuree) {
    // With nothing selected the first reason stands in. "Maladie" is returned as it is, while
    // "Autre" with "  deuil " typed gives "deuil".
    const QString choisi =
        motif->currentIndex() < 0 ? dialoguesPresenceEcole::motifs().first() : motif->currentText();
    s.motif = choisi == QLatin1String("Autre") ? autre->text().trimmed() : choisi;
  }
  co_return s;
}

QDialog* resultatScan(QWidget* ecran, const QString& nom, const QString& classe, const QString& fait,
                      const QString& phrase, std::function<void()> suivant) {
  // Any value other than "arrivee" or "sortie" counts as a day already complete: the sign, its
  // colour and the sentence's role all follow this one flag.
  const bool complet = fait != QLatin1String("arrivee") && fait != QLatin1String("sortie");
  const QColor couleur = complet ? theme::kOrangeAvertissement : theme::kVertSucces;
  auto* d = new QDialog(ecran->window());
  d->setObjectName(QStringLiteral("resultatScan"));
  d->setWindowTitle(QStringLiteral("Résultat du scan"));
  d->setMinimumWidth(360);
  auto* l = disposition::colonne(d, {24, 22, 24, 16}, 10);
  auto* icone = libelle::enveloppe(complet ? QStringLiteral("ℹ") : QStringLiteral("✓"), d);
  icone->setObjectName(QStringLiteral("iconeScan"));
  icone->setAlignment(Qt::AlignCenter);
  // The 36px radius in the style below is half of this fixed side, which makes the badge a circle;
  // change the two together.
  icone->setFixedSize(72, 72);
  icone->setStyleSheet(
      QStringLiteral("QLabel { background: %1; color: white; border-radius: 36px; font-size: 36px; "
                     "font-weight: bold; }")
          .arg(couleur.name()));
  l->addWidget(icone, 0, Qt::AlignHCenter);
  auto* n = libelle::enveloppe(nom, d);
  n->setObjectName(QStringLiteral("nomScan"));
  n->setAlignment(Qt::AlignCenter);
  QFont f = n->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.25);
  n->setFont(f);
  l->addWidget(n);
  if (!classe.isEmpty()) {
    auto* c = libelle::enveloppe(TermesSecteur::classe() + QStringLiteral(" : ") + classe, d, "discret");
    c->setObjectName(QStringLiteral("classeScan"));
    c->setAlignment(Qt::AlignCenter);
    l->addWidget(c);
  }
  auto* p = libelle::enveloppe(phrase, d, complet ? "attention" : "succes");
  p->setObjectName(QStringLiteral("phraseScan"));
  p->setAlignment(Qt::AlignCenter);
  l->addWidget(p);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  auto* fermer = dialoguesPresenceEcole::boutonAction(QStringLiteral("Fermer"), "fermerScan", "discret", d);
  auto* encore = dialoguesPresenceEcole::boutonAction(QStringLiteral("⌗  Scanner suivant"), "scannerSuivant",
                                                      "primaire", d);
  boutons->addWidget(fermer);
  boutons->addWidget(encore);
  l->addLayout(boutons);
  QObject::connect(fermer, &QPushButton::clicked, d, &QDialog::reject);
  // The callback is captured by value because the click comes after this function has returned.
  // The dialog is accepted first, so the result is closed before the next scan begins; an empty
  // callback just closes it.
  QObject::connect(encore, &QPushButton::clicked, d, [d, suivant] {
    d->accept();
    if (suivant) suivant();
  });
  clavier::premierFocus(d, encore);
  clavier::actionPrincipale(d, encore);
  clavier::retour(d);
  // The wait runs in its own task, so the caller gets the dialog without suspending. The pointer
  // goes in as a parameter, again because captures would not outlive the temporary lambda.
  lancerTache(
      [](QPointer<QDialog> dlg) -> QCoro::Task<> {
        if (dlg) co_await dialogueDate::attendre(dlg);
      }(d),
      QStringLiteral("Résultat du scan"));
  return d;
}
}  // namespace dialoguesPresence
