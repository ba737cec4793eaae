/*
 * Builds the counter's form and carries one exchange from typing to booking. Edits to the amount,
 * rate or client run calculer; a currency change runs proposerTaux, which calls calculer itself;
 * afficher then paints the labels and the button from the members they leave behind. charger fills
 * the currency lists asynchronously, so the form first stands with its defaults. enregistrer
 * validates the input, checks the starting capital, books through bureauChange::enregistrer and
 * offers the voucher, with _enCours raised while it waits so that a second press does nothing.
 * Coroutines hold a QPointer and stop if the screen has gone when they resume.
 */
#include "secteurs/change/bureau_change_screen.h"

#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/plafonds.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "core/taux_change.h"
#include "depenses/ecran_depenses_commun.h"
#include "secteurs/change/bureau_change.h"
#include "secteurs/change/change_reglages.h"
#include "ui/barre_message.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/navigateur.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace edc = ecranDepenses;

namespace bureauChangeScreen {
namespace {
// A preference that yields no number counts as a rate of 1, which leaves an amount unchanged where
// 0 would wipe it out.
double tauxPref(const char* cle) {
  const auto t =
      lecteurNombre::valeur(PreferencesStore::instance().texte(QString::fromLatin1(cle)).trimmed());
  return t.value_or(1);
}

QLabel* nouveauLibelle(const QString& texte, QWidget* parent) {
  auto* l = edc::etiquette(texte, parent);
  l->setStyleSheet(QStringLiteral("font-weight: 600;"));
  return l;
}

QLineEdit* champ(QVBoxLayout* col, QWidget* parent, const QString& libelle, const char* nom) {
  col->addWidget(nouveauLibelle(libelle, parent));
  auto* c = new QLineEdit(parent);
  c->setObjectName(QString::fromLatin1(nom));
  c->setAccessibleName(libelle);
  col->addWidget(c);
  return c;
}

// Label and box share a column added with stretch 1, so the two choices of the row grow at the
// same pace.
QComboBox* choix(QHBoxLayout* ligne, QWidget* parent, const QString& libelle, const char* nom) {
  auto* col = disposition::colonne(4);
  col->addWidget(nouveauLibelle(libelle, parent));
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(nom));
  c->setAccessibleName(libelle);
  col->addWidget(c);
  ligne->addLayout(col, 1);
  return c;
}

// Signals are blocked because clear() and addItems() move the current index, and each move would
// run proposerTaux on half-filled lists. The caller therefore has to run it once afterwards. A
// currency absent from the list gives indexOf -1, which max turns into the first entry; an empty
// list leaves nothing selected.
void remplir(QComboBox* c, const QStringList& devises, const QString& choisie) {
  const QSignalBlocker b(c);
  c->clear();
  c->addItems(devises);
  c->setCurrentIndex(std::max(0, int(devises.indexOf(choisie))));
}
}  // namespace
}  // namespace bureauChangeScreen

BureauChangeScreen::BureauChangeScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("BureauChangeScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  QFrame* barre = barreTitre(this, QStringLiteral("Bureau de Change"));
  racine->addWidget(barre);
  // The counter is opened from the home's menu: going back means the home itself.
  auto* retour = barre->findChild<QToolButton*>(QStringLiteral("retour"));
  // Cuts every link from the button's click to this screen before adding the new one, otherwise an
  // earlier handler would run as well.
  disconnect(retour, &QToolButton::clicked, this, nullptr);
  connect(retour, &QToolButton::clicked, this, [this] { edc::versAccueil(this); });

  auto* defile = defilement::zone(this);
  racine->addWidget(defile, 1);
  auto* fond = surface::fond(defile, "transparent");
  defile->setWidget(fond);
  auto* centre = disposition::ligne(fond, {16, 16, 16, 16});
  auto* page = new QWidget(fond);
  page->setMaximumWidth(620);
  centre->addWidget(page);
  auto* col = disposition::colonne(page, {}, 8);

  col->addWidget(bureauChangeScreen::nouveauLibelle(QStringLiteral("Date de l'opération"), page));
  auto* ligneDate = new QHBoxLayout;
  // The chosen day lives only in this field's text: calculer, choisirDate and enregistrer read it
  // back from here, so the display format is also the data format.
  _date = new QLineEdit(horloge::maintenant().date().toString(formatsDate::kJourStocke), page);
  _date->setObjectName(QStringLiteral("date"));
  _date->setAccessibleName(QStringLiteral("Date de l'opération"));
  // Read-only keeps the text in the stored format, since only choisirDate can then replace it.
  _date->setReadOnly(true);
  ligneDate->addWidget(_date, 1);
  auto* calendrier = bouton::outil(QStringLiteral("📅"), QStringLiteral("Choisir la date"), page,
                                   QStringLiteral("choisirDate"), "icone");
  calendrier->setAccessibleName(QStringLiteral("Choisir la date"));
  ligneDate->addWidget(calendrier);
  col->addLayout(ligneDate);
  const auto ouvrirCalendrier = [this] { lancerTache(choisirDate(), QStringLiteral("Bureau de Change")); };
  edc::ouvrirAuClic(_date, ouvrirCalendrier);
  connect(calendrier, &QToolButton::clicked, this, ouvrirCalendrier);

  _notice = edc::etiquette(QString(), page, "avertissement");
  _notice->setObjectName(QStringLiteral("noticeDevise"));
  _notice->setWordWrap(true);
  _notice->setMargin(8);
  _notice->hide();
  col->addWidget(_notice);

  auto* devises = disposition::ligne(12);
  _provenance = bureauChangeScreen::choix(devises, page, QStringLiteral("Provenance"), "provenance");
  _restitution = bureauChangeScreen::choix(devises, page, QStringLiteral("Restitution"), "restitution");
  col->addLayout(devises);

  _taux = bureauChangeScreen::champ(col, page, QStringLiteral("Taux"), "taux");
  _taux->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  _montant = bureauChangeScreen::champ(col, page, QStringLiteral("Montant"), "montant");
  _montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  _client = bureauChangeScreen::champ(col, page, QStringLiteral("Client"), "client");

  auto* cadre = carte::cadre(page, QStringLiteral("cadreARemettre"));
  auto* lc = disposition::colonne(cadre, {16, 12, 16, 12});
  auto* titreCadre = edc::etiquette(QStringLiteral("Montant à remettre"), cadre, "discret");
  titreCadre->setAlignment(Qt::AlignHCenter);
  lc->addWidget(titreCadre);
  _aRemettreTexte = edc::etiquette(QString(), cadre, "titre");
  _aRemettreTexte->setObjectName(QStringLiteral("montantARemettre"));
  _aRemettreTexte->setAlignment(Qt::AlignHCenter);
  lc->addWidget(_aRemettreTexte);
  col->addSpacing(4);
  col->addWidget(cadre);
  col->addSpacing(4);

  _enregistrer =
      bouton::simple(QStringLiteral("ENREGISTRER"), page, "primaire", QStringLiteral("enregistrer"), 44);
  col->addWidget(_enregistrer);

  _soldeTexte = edc::etiquette(QString(), page, "succes");
  _soldeTexte->setObjectName(QStringLiteral("soldeDisponible"));
  col->addWidget(_soldeTexte);
  _insuffisant = edc::etiquette(QString(), page, "erreur");
  _insuffisant->setObjectName(QStringLiteral("soldeInsuffisant"));
  _insuffisant->setWordWrap(true);
  col->addWidget(_insuffisant);
  col->addStretch(1);

  // textChanged also fires when code alters the field, so clearing the amount after a booking
  // resets the result.
  connect(_montant, &QLineEdit::textChanged, this, [this] { calculer(); });
  // textEdited fires for the user's typing only. proposerTaux writes this field with setText and
  // then calls calculer itself; with textChanged the till would be read twice for one currency
  // change.
  connect(_taux, &QLineEdit::textEdited, this, [this] { calculer(); });
  connect(_client, &QLineEdit::textEdited, this, [this] { calculer(); });
  connect(_provenance, &QComboBox::currentIndexChanged, this, [this] { proposerTaux(); });
  connect(_restitution, &QComboBox::currentIndexChanged, this, [this] { proposerTaux(); });
  connect(_enregistrer, &QPushButton::clicked, this,
          [this] { lancerTache(enregistrer(), QStringLiteral("Bureau de Change")); });

  // Both rates are read once, here, and serve as long as the screen lives. The selling rate fills
  // the field until charger has the currencies and proposes the proper one.
  _tauxVente = bureauChangeScreen::tauxPref("taux_vente");
  _tauxAchat = bureauChangeScreen::tauxPref("taux_achat");
  _taux->setText(montants::formatQuantiteFr(_tauxVente));
  afficher();
  // afficher has already run, so the labels hold valid text while this waits for the database.
  lancerTache(charger(), QStringLiteral("Bureau de Change"));
  suiviReception::suivre(this, {QStringLiteral("devises")}, [this] { return charger(); });
}

// Also runs again from suiviReception, and each run puts the default currencies and the proposed
// rate back. After a co_await the screen may have been destroyed, hence the test of self before
// any member is touched.
QCoro::Task<> BureauChangeScreen::charger() {
  QPointer<BureauChangeScreen> self(this);
  _deviseLocale = ChangeReglages::deviseLocale();
  _bloquer = ChangeReglages::bloquerSiSoldeInsuffisant();
  const bool enLigne =
      PreferencesStore::instance().texte(QStringLiteral("internet_only")) == QLatin1String("oui");
  const QString idm = PreferencesStore::instance().texte(QStringLiteral("idm"));
  // Stays null when the database cannot be opened: the failure is logged and
  // ChangeReglages::devises is still asked, with a null executor.
  Executor* db = nullptr;
  try {
    db = co_await DatabaseService::instance().database();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Bureau de Change : base indisponible (") + texteErreur(e) +
                                QLatin1Char(')');
  }
  if (!self) co_return;
  const QStringList liste = co_await ChangeReglages::devises(db, idm, enLigne);
  if (!self) co_return;
  // The customer's side starts on the first currency that is not the local one. With FC as local
  // and the list FC, USD, EUR, provenance becomes USD and restitution FC; with FC alone both
  // become FC.
  QString provenance = _deviseLocale;
  for (const QString& d : liste)
    if (d != _deviseLocale) {
      provenance = d;
      break;
    }
  bureauChangeScreen::remplir(_provenance, liste, provenance);
  bureauChangeScreen::remplir(_restitution, liste, _deviseLocale);
  _notice->setText(
      QStringLiteral("Une seule devise est enregistrée (") + _deviseLocale +
      QStringLiteral("). Créez vos devises dans l'écran Devises pour pouvoir changer : les écrans du "
                     "change ne proposent que celles que vous avez créées."));
  // Covers the empty list as well as the single currency: in both cases there is no pair to
  // exchange.
  _notice->setVisible(liste.size() <= 1);
  _charge = true;
  // Needed because remplir kept the boxes silent: without this call the rate would still be the
  // one set by the constructor.
  proposerTaux();
}

// An emptied field takes the selling rate; while typing, what is no rate converts nothing: the
// refusal comes on saving.
double BureauChangeScreen::tauxEffectif() const {
  // Blank spaces count as an emptied field. Any other text that saisie cannot read gives 0, so the
  // amount shown goes to 0 as well.
  if (_taux->text().trimmed().isEmpty()) return _tauxVente;
  return tauxChange::saisie(_taux->text(), {}, 0).valeur.value_or(0);
}

// Overwrites whatever the field holds, so a rate typed by hand lasts only until one of the two
// currencies changes.
void BureauChangeScreen::proposerTaux() {
  _taux->setText(montants::formatQuantiteFr(ChangeReglages::tauxPropose(
      _deviseLocale, _provenance->currentText(), _restitution->currentText(), _tauxAchat, _tauxVente)));
  calculer();
}

// Recomputes the amount to hand back and compares it with the till. It runs synchronously on each
// keystroke, the till included, so the balance shown is as fresh as the last edit.
void BureauChangeScreen::calculer() {
  if (_montant->text().trimmed().isEmpty()) {
    remettreAZero();
    return;
  }
  const double montant = lecteurNombre::montant(_montant->text(), {}).valeur.value_or(0);
  const QString restitution = _restitution->currentText();
  _aRemettre = ChangeReglages::convertir(_deviseLocale, _provenance->currentText(), restitution, montant,
                                         tauxEffectif());
  // The till is read only when there is something to pay out and a currency to pay it in.
  if (!restitution.isEmpty() && montant > 0) {
    try {
      _soldes = bureauChange::soldesDuJour(_date->text());
      _solde = _soldes.value(restitution, 0);
      // Both sides go through centimes, so the tail of a floating-point conversion does not decide
      // the outcome. Equality passes: a till of 100 can hand back exactly 100.
      _soldeSuffisant = montants::centimes(_aRemettre) <= montants::centimes(_solde);
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Erreur lors de la vérification du solde: ") + texteErreur(e);
      // A till that could not be read counts as empty. The button is then disabled if the firm
      // blocks short tills, and the warning shows either way.
      _solde = 0;
      _soldeSuffisant = false;
    }
  }
  afficher();
}

// With no amount there is nothing to refuse, so the till counts as sufficient and the button comes
// back. The balance shown returns to 0 because it is only looked up for an amount.
void BureauChangeScreen::remettreAZero() {
  _aRemettre = 0;
  _soldeSuffisant = true;
  _solde = 0;
  afficher();
}

void BureauChangeScreen::afficher() {
  const QString restitution = _restitution->currentText();
  _aRemettreTexte->setText(montants::formatFr(_aRemettre, 2) + QLatin1Char(' ') + restitution);
  // A short till disables the button only when _bloquer is set. With 50 in the till and 80 to hand
  // back, an unblocked firm sees the red balance and the warning but can still save. _enCours
  // disables it in both cases.
  _enregistrer->setEnabled(!_enCours && (_soldeSuffisant || !_bloquer));
  _soldeTexte->setText(QStringLiteral("Solde disponible en ") + restitution + QStringLiteral(": ") +
                       montants::formatFr(_solde, 2));
  theme::marquer(_soldeTexte, "role", _soldeSuffisant ? "succes" : "erreur");
  _insuffisant->setText(QStringLiteral("Solde insuffisant en ") + restitution +
                        QStringLiteral(" pour cette opération"));
  _insuffisant->setVisible(!_soldeSuffisant);
}

void BureauChangeScreen::message(const QString& texte, int dureeMs, const QColor& fond) {
  BarreMessage::montrer(this, texte, dureeMs, fond);
}

QCoro::Task<> BureauChangeScreen::choisirDate() {
  QPointer<BureauChangeScreen> self(this);
  const QDate actuelle = QDate::fromString(_date->text(), formatsDate::kJourStocke);
  const auto choisie = co_await dialogueDate::choisir(
      this, QStringLiteral("Date de l'opération"),
      actuelle.isValid() ? actuelle : horloge::maintenant().date(), QDate(2000, 1, 1), QDate(2101, 12, 31));
  // choisie is empty when the dialog gives no date; the field then keeps its day.
  if (self && choisie) _date->setText(choisie->toString(formatsDate::kJourStocke));
}

// Runs in three waits: the capital check, the booking and the voucher question. Each is covered by
// _enCours, and between two of them there is no suspension, so no click can slip in while the flag
// is briefly down.
QCoro::Task<> BureauChangeScreen::enregistrer() {
  if (_enCours) co_return;
  QPointer<BureauChangeScreen> self(this);
  ChangeComptoir c;
  // An exchange of nothing, or at no rate, would book rows of 0.
  lecteurNombre::ReglesMontant regles;
  regles.nonNul = true;
  QString refus;
  // An empty field keeps the selling rate, the same fallback as tauxEffectif. Text that is no
  // valid rate empties this optional and stops the booking, where the live calculation merely used
  // 0.
  std::optional<double> taux = _tauxVente;
  if (!_taux->text().trimmed().isEmpty()) {
    const lecteurNombre::MontantSaisi lu = tauxChange::saisie(_taux->text(), QStringLiteral("Taux"), 0);
    erreurChamp::montrer(_taux, lu.refus);
    refus = lu.refus;
    taux = lu.valeur;
  }
  // Read even when the rate was refused, so one press examines both fields before the message
  // appears.
  const std::optional<double> montant =
      erreurChamp::lireMontant(_montant, QStringLiteral("Montant"), regles, &refus);
  if (!taux || !montant) {
    message(refus, 4000, theme::kOrangeAvertissement);
    co_return;
  }
  c.montant = *montant;
  c.taux = *taux;
  // Raised before the first wait, because the event loop runs during a co_await and would deliver
  // another click.
  _enCours = true;
  afficher();
  QString motif;
  try {
    Executor* db = co_await DatabaseService::instance().database();
    motif = co_await ChangeReglages::motifSiCapitalManquant(
        db, PreferencesStore::instance().texte(QStringLiteral("idm")));
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Bureau de Change : ") + texteErreur(e);
    // A check that could not be made refuses the exchange just as a missing capital does: nothing
    // is booked unless motif is empty.
    motif = QStringLiteral("Impossible de vérifier le capital de départ : ") + texteErreur(e);
  }
  if (!self) co_return;
  _enCours = false;
  afficher();
  if (!motif.isEmpty()) {
    message(motif, 6000, theme::kRougeErreur);
    co_return;
  }
  c.date = _date->text();
  c.provenance = _provenance->currentText();
  c.restitution = _restitution->currentText();
  c.client = _client->text();
  c.aRemettre = _aRemettre;
  _enCours = true;
  afficher();
  QString echec;
  try {
    co_await bureauChange::enregistrer(c);
  } catch (const plafonds::Depasse& d) {
    echec = d.message();
  } catch (const std::exception& e) {
    echec = QStringLiteral("Erreur lors de l'enregistrement: ") + texteErreur(e);
  }
  if (!self) co_return;
  _enCours = false;
  // The fields are left as typed, so the cashier can correct the exchange and press again.
  if (!echec.isEmpty()) {
    afficher();
    message(echec, 5000, theme::kRougeErreur);
    co_return;
  }

  // The exchange is now booked but its amount is still in the form. The flag stays up until the
  // question is answered, otherwise a click could book the same exchange twice.
  _enCours = true;
  auto* d = new QDialog(this);
  d->setObjectName(QStringLiteral("operationReussie"));
  // The dialog deletes itself on closing, so d must not be used once the wait below is over.
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setWindowTitle(QStringLiteral("Opération réussie"));
  auto* l = new QVBoxLayout(d);
  l->addWidget(edc::etiquette(QStringLiteral("Opération réussie"), d, "sous-titre"));
  l->addWidget(edc::etiquette(QStringLiteral("Voulez-vous générer le reçu de transaction ?"), d));
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  l->addLayout(boutons);
  auto* non = edc::bouton(boutons, QStringLiteral("Non"), "non", "discret");
  auto* oui = edc::bouton(boutons, QStringLiteral("Oui"), "oui", "primaire");
  connect(non, &QPushButton::clicked, d, &QDialog::reject);
  connect(oui, &QPushButton::clicked, d, &QDialog::accept);
  const int reponse = co_await dialogueDate::attendre(d);
  if (!self) co_return;
  _enCours = false;
  QString erreurBon;
  // Any other result, such as closing the window, means no voucher.
  if (reponse == QDialog::Accepted) {
    try {
      bureauChange::partagerBon(c);
    } catch (const std::exception& e) {
      erreurBon = texteErreur(e);
    }
  }
  // The exchange is booked whatever became of its voucher: the fields are free for the next one.
  _montant->clear();
  _client->clear();
  remettreAZero();
  if (erreurBon.isEmpty())
    message(QStringLiteral("Transaction enregistrée avec succès"), 4000, theme::kVertSucces);
  else
    message(QStringLiteral("Erreur lors de la génération du bon : ") + erreurBon, 5000, theme::kRougeErreur);
}
