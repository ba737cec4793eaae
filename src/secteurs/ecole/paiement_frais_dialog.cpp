/*
 * Takes the payment of a pupil's fee at the desk, from the choice of the fee to the written row.
 * ouvrir loads the payment history and leaves the page if it can't be read. choisir fills in the
 * fee and keeps in _reste what it still owes; enregistrer checks the entry against it, asks about
 * any excess, then calls poursuivre, which hands over to the mobile money page or records the
 * payment itself. The slow steps are coroutines holding a QPointer to the page, tested after a
 * wait before the page is touched again, since the user may have left.
 */
#include "secteurs/ecole/paiement_frais_dialog.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/annee_scolaire.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/plafonds.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/reglement_du.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "impression/rapport_genere.h"
#include "paiements/action_paiement_mobile.h"
#include "secteurs/ecole/choix_frais_dialog.h"
#include "secteurs/ecole/frais_eleve.h"
#include "secteurs/ecole/page_ecole.h"
#include "secteurs/ecole/paiement_scolaire.h"
#include "secteurs/ecole/remise_dialog.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/clavier.h"
#include "ui/confirmation_exces.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/lecteur_son.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/surface.h"

namespace paiementFraisDialog {
namespace {
// lecture is set for the fields that a chooser fills: year, fee, code, currency and date. The
// amount, the payer and the telephone stay open to typing.
QLineEdit* champ(const QString& nom, const QString& texte, bool lecture, QWidget* parent) {
  auto* c = new QLineEdit(texte, parent);
  c->setObjectName(nom);
  c->setReadOnly(lecture);
  return c;
}
}  // namespace
}  // namespace paiementFraisDialog

namespace {
// Outside the coroutine: a lambda kept in a coroutine frame has no linkage.
void brancherListeAnnees(QListWidget* liste, QLineEdit* champ, QDialog* d) {
  const auto prendre = [champ, d](QListWidgetItem* i) {
    champ->setText(i->text());
    d->accept();
  };
  // Both signals are needed: itemClicked answers the mouse, itemActivated the Enter key. Where one
  // click raises both, the second pass only sets the same text again.
  QObject::connect(liste, &QListWidget::itemClicked, d, prendre);
  QObject::connect(liste, &QListWidget::itemActivated, d, prendre);
}
}  // namespace

DialoguePaiementFrais::DialoguePaiementFrais(const QVariantMap& args, QWidget* parent) : PageReponse(parent) {
  setObjectName(QStringLiteral("showPaymentDialog"));
  setAutoFillBackground(true);
  _apprenant = args.value(QStringLiteral("apprenant")).toMap();
  // A key missing from the pupil's map gives an empty string, so the fields below start blank.
  const auto t = [this](const char* c) { return _apprenant.value(QString::fromLatin1(c)).toString(); };

  QVBoxLayout* l = pageEcole::feuille(this, {20, 14, 20, 14});
  QWidget* feuille = l->parentWidget();

  auto* entete = new QHBoxLayout;
  entete->addWidget(libelle::enveloppe(QStringLiteral("Paiement des Frais"), feuille, "titre"), 1);
  entete->addWidget(pageEcole::fermer(this, feuille, QStringLiteral("fermerPaiement")));
  l->addLayout(entete);
  auto* nom = libelle::enveloppe(PaiementScolaire::nomComplet(_apprenant), feuille, "sous-titre");
  nom->setObjectName(QStringLiteral("nomApprenant"));
  l->addWidget(nom);
  l->addWidget(libelle::enveloppe(
      QStringLiteral("Classe / Section : ") + t("classe") + QStringLiteral(" / ") + t("section"), feuille,
      "discret"));

  auto* defile = defilement::zone(feuille);
  auto* corps = surface::fond(defile, "transparent");
  _corps = disposition::colonne(corps, {0, 8, 0, 8});
  auto* form = new QFormLayout;
  form->setLabelAlignment(Qt::AlignLeft);
  // The ring and the arrow are passed by reference to fill the page's members. The two choosers
  // later swap them, hiding the arrow and showing the ring while their list loads.
  const auto avecFleche = [corps](QLineEdit* champ, Anneau*& anneau, QToolButton*& fleche,
                                  const char* nomFleche) {
    auto* w = new QWidget(corps);
    auto* h = disposition::ligne(w, {});
    h->addWidget(champ, 1);
    anneau = new Anneau(16, w);
    anneau->hide();
    h->addWidget(anneau);
    fleche = new QToolButton(w);
    fleche->setObjectName(QString::fromLatin1(nomFleche));
    fleche->setText(QStringLiteral("▾"));
    h->addWidget(fleche);
    return w;
  };
  _annee = paiementFraisDialog::champ(QStringLiteral("champAnnee"), anneeScolaire::courante(), true, corps);
  _frais = paiementFraisDialog::champ(QStringLiteral("champFrais"), QString(), true, corps);
  form->addRow(TermesSecteur::anneeScolaire(),
               avecFleche(_annee, _anneauAnnee, _flecheAnnee, "choisirAnnee"));
  form->addRow(QStringLiteral("Frais à payer"),
               avecFleche(_frais, _anneauFrais, _flecheFrais, "choisirFrais"));
  _code = paiementFraisDialog::champ(QStringLiteral("champCode"), QString(), true, corps);
  form->addRow(QStringLiteral("Code Frais"), _code);
  _montant = paiementFraisDialog::champ(QStringLiteral("champMontant"), QString(), false, corps);
  _montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  form->addRow(QStringLiteral("Montant"), _montant);
  _devise = paiementFraisDialog::champ(QStringLiteral("champDevise"), QString(), true, corps);
  form->addRow(QStringLiteral("Devise"), _devise);
  _date = paiementFraisDialog::champ(QStringLiteral("champDate"),
                                     horloge::maintenant().date().toString(formatsDate::kJourStocke), true,
                                     corps);
  auto* ligneDate = new QWidget(corps);
  auto* hd = disposition::ligne(ligneDate, {});
  hd->addWidget(_date, 1);
  auto* calendrier = new QToolButton(ligneDate);
  calendrier->setObjectName(QStringLiteral("choisirDate"));
  calendrier->setText(QStringLiteral("📅"));
  hd->addWidget(calendrier);
  form->addRow(QStringLiteral("Date"), ligneDate);
  // The guardian's name and telephone are only a starting value, as somebody else may come to pay.
  _payePar = paiementFraisDialog::champ(QStringLiteral("champPayePar"), t("tutaire"), false, corps);
  form->addRow(QStringLiteral("Payé par"), _payePar);
  _telephone = paiementFraisDialog::champ(QStringLiteral("champTelephone"), t("tel_tutaire"), false, corps);
  _telephone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  form->addRow(QStringLiteral("Téléphone"), _telephone);
  _mode = new QComboBox(corps);
  _mode->setObjectName(QStringLiteral("champMode"));
  _mode->setFocusPolicy(Qt::StrongFocus);
  form->addRow(QStringLiteral("Mode de paiement"), _mode);
  _corps->addLayout(form);
  _chargement = new Anneau(22, corps);
  _corps->addWidget(_chargement, 0, Qt::AlignHCenter);
  // The stretch must stay the last item, because ouvrir inserts the history just before it. The
  // column now holds the form, the ring and the stretch, so count() is 3 and the history goes in
  // at index 2.
  _corps->addStretch();
  defile->setWidget(corps);
  l->addWidget(defile, 1);

  auto* pied = new QHBoxLayout;
  _annuler = bouton::simple(QStringLiteral("Annuler"), feuille, "discret", QStringLiteral("annulerPaiement"));
  connect(_annuler, &QPushButton::clicked, this, [this] { repondre(QStringLiteral("annuler")); });
  pied->addWidget(_annuler);
  pied->addStretch();
  _enregistrer = bouton::regle(new BoutonOccupe(QStringLiteral("Enregistrer"), feuille), "succes",
                               QStringLiteral("enregistrerPaiement"));
  connect(_enregistrer, &QPushButton::clicked, this, &DialoguePaiementFrais::enregistrer);
  pied->addWidget(_enregistrer);
  l->addLayout(pied);

  // These fields are read-only, so a click on them can serve to open their chooser, just as the
  // button beside them does.
  for (QLineEdit* c : {_annee, _frais, _date}) c->installEventFilter(this);
  connect(_flecheAnnee, &QToolButton::clicked, this,
          [this] { lancerTache(ouvrirChoixAnnee(), QStringLiteral("Années scolaires")); });
  connect(_flecheFrais, &QToolButton::clicked, this,
          [this] { lancerTache(ouvrirChoixFrais(), QStringLiteral("Choix des frais")); });
  connect(calendrier, &QToolButton::clicked, this,
          [this] { lancerTache(choisirDate(), QStringLiteral("Date")); });

  _modes = PaiementScolaire::modesPaiement(_modes);
  _mode->addItems(_modes);
  clavier::premierFocus(this, _montant);
  clavier::actionPrincipale(this, _enregistrer);
  clavier::retour(this);
  // Started last, since ouvrir hides the ring and adds to the column built above.
  lancerTache(ouvrir(), QStringLiteral("Paiement des frais"));
}

// Acts on the release of the mouse and then passes the event on, so the field still gets it. A
// further click while the years or the fees are loading is ignored by their choosers.
bool DialoguePaiementFrais::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::MouseButtonRelease) {
    if (o == _annee) lancerTache(ouvrirChoixAnnee(), QStringLiteral("Années scolaires"));
    if (o == _frais) lancerTache(ouvrirChoixFrais(), QStringLiteral("Choix des frais"));
    if (o == _date) lancerTache(choisirDate(), QStringLiteral("Date"));
  }
  return PageReponse::eventFilter(o, e);
}

QCoro::Task<> DialoguePaiementFrais::ouvrir() {
  QPointer<DialoguePaiementFrais> self(this);
  const QString code = _apprenant.value(QStringLiteral("code")).toString();
  co_await PaiementScolaire::rafraichirPaye(_ecole, code, anneeScolaire::courante());
  if (!self) co_return;
  try {
    _ecole.refresh();
    // Read into a local first: _historique is part of the page, which may be gone when the wait
    // ends.
    Rows historique = co_await _ecole.getPaiementsEleve(code);
    if (!self) co_return;
    _historique = std::move(historique);
  } catch (const std::exception& e) {
    if (!self) co_return;
    // Without the history the desk would take a payment blind: nothing opens.
    QWidget* dessous = window();
    // Shown on the window and not on this page, which back() leaves just after.
    BarreMessage::montrer(dessous, QStringLiteral("Erreur : ") + texteErreur(e));
    if (auto* nav = Navigateur::de(this)) nav->back();
    co_return;
  }
  _chargement->hide();
  // A pupil who has paid nothing yet gets no history block, and so no print button either.
  if (!_historique.isEmpty()) _corps->insertWidget(_corps->count() - 1, construireHistorique(this));
  // Set only once the history is in; a failed load returns before this point and leaves it unset.
  _pret = true;
  Q_EMIT etatChange();
}

QWidget* DialoguePaiementFrais::construireHistorique(QWidget* parent) {
  auto* w = new QWidget(parent);
  w->setObjectName(QStringLiteral("historiquePaiements"));
  auto* l = disposition::colonne(w, {0, 12, 0, 0});
  l->addWidget(libelle::enveloppe(QStringLiteral("Historique des paiements"), w, "sous-titre"));
  auto* table = new QTableWidget(int(_historique.size()), 4, w);
  table->setObjectName(QStringLiteral("tableHistorique"));
  table->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Libellé"),
                                    QStringLiteral("Montant"), QStringLiteral("Devise")});
  table->verticalHeader()->hide();
  table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (int i = 0; i < _historique.size(); ++i) {
    const Row& r = _historique.at(i);
    const QStringList cellules{r.value(QStringLiteral("date_operation")).toString(),
                               r.value(QStringLiteral("produit")).toString(),
                               montants::formatFixe(fraisEleve::nombre(r.value(QStringLiteral("tot_pv"))), 2),
                               r.value(QStringLiteral("devise")).toString()};
    for (int c = 0; c < 4; ++c) {
      auto* item = new QTableWidgetItem(cellules.at(c));
      if (c == 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table->setItem(i, c, item);
    }
  }
  // About 30 pixels a row plus 36 for the header, up to six rows: 3 rows give 126, while 10 rows
  // give 216 and the rest scrolls.
  table->setMinimumHeight(std::min(int(_historique.size()), 6) * 30 + 36);
  l->addWidget(table);
  auto* puces = new QHBoxLayout;
  puces->addStretch();
  // One badge per currency, because amounts in different currencies can't be added. Payments of 10
  // and 5 in one and 2000 in another show totals of 15 and 2000.
  for (const auto& [devise, total] : fraisEleve::totauxParDevise(_historique)) {
    auto* p = libelle::enveloppe(
        QStringLiteral("Total payé ") + devise + QStringLiteral(": ") + montants::formatFixe(total, 2), w,
        "badge");
    p->setObjectName(QStringLiteral("totalHistorique"));
    puces->addWidget(p);
  }
  l->addLayout(puces);
  auto* imprimer = bouton::simple(QStringLiteral("🖨  Imprimer historique"), w, "secondaire",
                                  QStringLiteral("imprimerHistorique"));
  connect(imprimer, &QPushButton::clicked, this,
          [this] { lancerTache(imprimerHistorique(), QStringLiteral("Historique de paiement")); });
  l->addWidget(imprimer);
  return w;
}

// Prints the history as loaded when the page opened, without reading it again. The PDF is made in
// memory and written to a working copy, whose path is then offered to the user; an empty path
// means that the writing failed.
QCoro::Task<> DialoguePaiementFrais::imprimerHistorique() {
  QPointer<DialoguePaiementFrais> self(this);
  const QByteArray pdf = fraisEleve::historiquePdf(_historique, _apprenant);
  const QString copie = rapportGenere::ecrireCopieTravail(pdf, QStringLiteral("historique_paiement"));
  if (copie.isEmpty()) {
    BarreMessage::montrer(this, QStringLiteral("Erreur : le document n'a pas pu être écrit."));
    co_return;
  }
  co_await rapportGenere::proposer(QPointer<QWidget>(this), copie, QStringLiteral("historique_paiement"));
}

// Puts the chosen fee into the form. A reste without a value means that the balance is not known,
// and enregistrer then asks nothing about an excess.
void DialoguePaiementFrais::choisir(const QString& code, const QString& libelle, const QString& devise,
                                    std::optional<double> montantPropose, std::optional<double> reste) {
  _reste = reste;
  _frais->setText(libelle);
  _code->setText(code);
  // A fee without a currency takes the one from the preferences.
  _devise->setText(devise.isEmpty() ? preference::texte(QStringLiteral("devise")) : devise);
  // Judged in cents, so a proposal of 0.001 counts as nothing. The field is then left empty, and
  // enregistrer refuses to go on until an amount is typed.
  _montant->setText(montantPropose && montants::centimes(*montantPropose) > 0
                        ? montants::formatFixe(*montantPropose, 2)
                        : QString());
}

QCoro::Task<> DialoguePaiementFrais::ouvrirChoixFrais() {
  // One flag covers the loading and _choix covers the open dialog, so a second click on the field
  // or its arrow can't open another one.
  if (_chargementFrais || _choix) co_return;
  QPointer<DialoguePaiementFrais> self(this);
  _chargementFrais = true;
  _anneauFrais->show();
  _flecheFrais->hide();
  std::optional<fraisEleve::Choix> donnees;
  QString erreur;
  try {
    donnees = co_await fraisEleve::charger(_inscriptions, _apprenant, _annee->text());
  } catch (const std::exception& e) {
    erreur = texteErreur(e);
  }
  if (!self) co_return;
  // The controls are put back before the outcome is looked at, so a failure leaves the field ready
  // for another try.
  _chargementFrais = false;
  _anneauFrais->hide();
  _flecheFrais->show();
  if (!donnees) {
    BarreMessage::montrer(this, QStringLiteral("Erreur : ") + erreur);
    co_return;
  }
  const bool admin = preference::texte(QStringLiteral("role")) == QLatin1String("Admin");
  const QString matricule = _apprenant.value(QStringLiteral("code")).toString();
  // Copied now, because donnees is moved into the dialog below while the discount function still
  // needs the year.
  const QString annee = donnees->annee;
  ChoixFraisDialog::Remise remise = [self, matricule, annee](Row ligne,
                                                             Rows dus) -> QCoro::Task<std::optional<Rows>> {
    // The discount box opens over the fee dialog, so both the page and that dialog must still be
    // there; otherwise the answer is empty.
    if (!self || !self->_choix) co_return std::nullopt;
    co_return co_await _dialogRemise(self->_choix, matricule, annee, ligne, dus);
  };
  auto* choix = new ChoixFraisDialog(std::move(*donnees), _apprenant, admin, std::move(remise), this);
  choix->setAttribute(Qt::WA_DeleteOnClose);
  // Only an accepted dialog changes the form; a cancelled one leaves the earlier fee, amount and
  // balance. The choice is read inside the signal, while the dialog still exists, as it deletes
  // itself after closing.
  connect(choix, &QDialog::accepted, this, [this, choix] {
    if (const auto& c = choix->choisi()) choisir(c->code, c->libelle, c->devise, c->montant, c->reste);
  });
  _choix = choix;
  Q_EMIT etatChange();
  co_await dialogueDate::attendre(choix);
  if (!self) co_return;
  // Allows the next opening, which the test at the top refuses while this is set.
  _choix = nullptr;
}

QCoro::Task<> DialoguePaiementFrais::ouvrirChoixAnnee() {
  if (_chargementAnnees) co_return;
  QPointer<DialoguePaiementFrais> self(this);
  _chargementAnnees = true;
  _anneauAnnee->show();
  _flecheAnnee->hide();
  Rows annees;
  QString erreur;
  // Kept apart from the error text, so that a failure with an empty message is still treated as
  // one.
  bool ok = true;
  try {
    _ecole.refresh();
    annees = co_await _ecole.getAnnees();
  } catch (const std::exception& e) {
    ok = false;
    erreur = texteErreur(e);
  }
  if (!self) co_return;
  _chargementAnnees = false;
  _anneauAnnee->hide();
  _flecheAnnee->show();
  if (!ok) {
    BarreMessage::montrer(this, QStringLiteral("Erreur : ") + erreur);
    co_return;
  }
  if (annees.isEmpty()) {
    BarreMessage::montrer(this, QStringLiteral("Aucune année d'entrée disponible."), 4000);
    co_return;
  }
  auto* d = new QDialog(this);
  d->setObjectName(QStringLiteral("choixAnnee"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  // The width follows the window less 60 pixels but not below 360: a window of 1000 gives 940, one
  // of 400 gives 360. The height is six tenths of the window's.
  d->resize(std::max(window()->width() - 60, 360), int(window()->height() * 0.6));
  auto* l = new QVBoxLayout(d);
  l->addWidget(libelle::enveloppe(
      QStringLiteral("Choisissez une ") + TermesSecteur::anneeScolaire().toLower(), d, "titre"));
  auto* liste = new QListWidget(d);
  liste->setObjectName(QStringLiteral("listeAnnees"));
  for (const Row& a : annees) liste->addItem(a.value(QStringLiteral("nom")).toString());
  brancherListeAnnees(liste, _annee, d);
  l->addWidget(liste, 1);
  clavier::premierFocus(d, liste);
  co_await dialogueDate::attendre(d);
}

QCoro::Task<> DialoguePaiementFrais::choisirDate() {
  QPointer<DialoguePaiementFrais> self(this);
  const QDate aujourdhui = horloge::maintenant().date();
  // The calendar opens on today rather than on the date already in the field. Cancelling it leaves
  // that field as it was.
  const auto choisie = co_await dialogueDate::choisir(this, QStringLiteral("Date"), aujourdhui,
                                                      QDate(2000, 1, 1), QDate(2101, 1, 1));
  if (!self || !choisie) co_return;
  // Only a user allowed to change dates back-dates a payment.
  const QDate d = preference::estOui(QStringLiteral("modifier_date")) ? *choisie : aujourdhui;
  _date->setText(d.toString(formatsDate::kJourStocke));
}

QDialog* DialoguePaiementFrais::information(const QString& message) {
  return pageEcole::information(this, message, true, false);
}

// The flag makes enregistrer ignore further clicks, while the button shows the wait. Once the
// write has begun, its failures have to come back here with false, or the page would stay locked;
// after a success the page is replaced instead.
void DialoguePaiementFrais::poserOccupe(bool oui) {
  _enregistrement = oui;
  _enregistrer->setLibelle(oui ? QStringLiteral("Veuillez patienter...") : QStringLiteral("Enregistrer"));
  _enregistrer->setOccupe(oui);
  Q_EMIT etatChange();
}

void DialoguePaiementFrais::enregistrer() {
  // Also true while the question about an excess is open, not only during the write.
  if (_enregistrement) return;
  // An empty code means that no fee has been chosen yet, since only choisir fills that field.
  if (_code->text().isEmpty() || _montant->text().trimmed().isEmpty() || _date->text().isEmpty() ||
      _payePar->text().isEmpty() || _telephone->text().isEmpty() || _annee->text().isEmpty()) {
    information(QStringLiteral("Veuillez remplir tous les champs correctement."));
    return;
  }
  // The result holds either the amount or, in refus, the reason it can't be accepted, which is
  // shown both at the field and in a box.
  const lecteurNombre::MontantSaisi montant = PaiementScolaire::montantSaisi(_montant->text());
  if (!montant) {
    erreurChamp::montrer(_montant, montant.refus);
    information(montant.refus);
    return;
  }
  // Above what the fee still owes is recorded as typed once the user confirms the excess, named.
  if (_reste) {
    const reglementDu::Issue issue =
        reglementDu::verifier(*montant, *_reste, _devise->text(), reglementDu::Exces::aConfirmer);
    // With 50 still owed and 70 typed, the excess is 20 and the user is asked. Comparing in cents
    // keeps a tiny rounding remainder of the doubles from raising the question.
    if (montants::centimes(issue.exces) > 0) {
      // Set directly rather than through poserOccupe: clicks are blocked during the question, but
      // the button doesn't claim to be saving.
      _enregistrement = true;
      // The lambda takes its values as parameters because those are copied into the coroutine's
      // frame. Captures would live in the temporary lambda, which is gone once the coroutine has
      // been suspended.
      lancerTache(
          [](QPointer<DialoguePaiementFrais> self, reglementDu::Issue i, QString devise) -> QCoro::Task<> {
            const bool oui = co_await confirmationExces::accepter(self, i, devise);
            if (!self) co_return;
            // Released on both answers: a refusal lets the user correct the amount, and an
            // acceptance is locked again at once by poursuivre.
            self->_enregistrement = false;
            if (oui) self->poursuivre(i.recu, true);
          }(QPointer<DialoguePaiementFrais>(this), issue, _devise->text()),
          QStringLiteral("Paiement des frais"));
      return;
    }
  }
  poursuivre(*montant);
}

// Copies the whole form into one Saisie, so the write no longer depends on the page or its fields.
// excesConfirme travels with it to tell the recording that the user has agreed to pay more than is
// owed.
void DialoguePaiementFrais::poursuivre(double montant, bool excesConfirme) {
  poserOccupe(true);
  PaiementScolaire::Saisie s;
  s.apprenant = _apprenant;
  s.codeFrais = _code->text();
  s.libelleFrais = _frais->text();
  s.montant = montant;
  s.devise = _devise->text();
  s.date = _date->text();
  s.payePar = _payePar->text();
  s.telephone = _telephone->text();
  // A payment without a chosen mode is recorded as cash.
  s.modePaiement = _mode->currentText().isEmpty() ? QStringLiteral("Cash") : _mode->currentText();
  s.anneeScolaire = _annee->text();
  s.excesConfirme = excesConfirme;
  s.idm = preference::texte(QStringLiteral("idm"));
  s.idSuc = preference::texte(QStringLiteral("idsuc"));
  s.user = preference::texte(QStringLiteral("nom"));
  s.email = preference::texte(QStringLiteral("email"));
  // Taken once for the whole payment, so that its month, year and invoice number come from the
  // same instant, whichever of the two ways below is followed.
  const PaiementScolaire::Horodatage h = PaiementScolaire::horodater(horloge::maintenant());
  // For mobile money nothing is written here: the next page receives the full entry, invoice
  // number included, and takes this one's place.
  if (PaiementScolaire::estModeMobileMoney(s.modePaiement)) {
    QVariantMap args{{QStringLiteral("modePaiement"), s.modePaiement},
                     {QStringLiteral("nomClient"), PaiementScolaire::nomComplet(_apprenant)},
                     {QStringLiteral("telephone"), s.telephone},
                     {QStringLiteral("montant"), s.montant},
                     {QStringLiteral("libelle"), QStringLiteral("Paiement frais: ") + s.codeFrais +
                                                     QStringLiteral(" - Année: ") + s.anneeScolaire},
                     {QStringLiteral("dateOperation"), s.date},
                     {QStringLiteral("codeFrais"), s.codeFrais},
                     {QStringLiteral("libelleFrais"), s.libelleFrais},
                     {QStringLiteral("mois"), h.mois},
                     {QStringLiteral("anneeCivile"), h.annee},
                     {QStringLiteral("iu"), h.iu},
                     {QStringLiteral("facture"), h.facture},
                     {QStringLiteral("idm"), s.idm},
                     {QStringLiteral("idsuc"), s.idSuc},
                     {QStringLiteral("nom"), s.user},
                     {QStringLiteral("email"), s.email},
                     {QStringLiteral("devise"), s.devise},
                     {QStringLiteral("anneeScolaire"), s.anneeScolaire},
                     {QStringLiteral("apprenant"), _apprenant}};
    if (auto* nav = Navigateur::de(this)) nav->replace(QStringLiteral("PaiementMobileEcoleScreen"), args);
    return;
  }
  // Entry and time stamp are parameters, not captures, so they stay in the coroutine's frame until
  // the write is over.
  lancerTache(
      [](QPointer<DialoguePaiementFrais> self, PaiementScolaire::Saisie s,
         PaiementScolaire::Horodatage h) -> QCoro::Task<> {
        // Services of its own: the page may go while the row is written.
        EcoleDataService ecole;
        InscriptionEcoleService inscriptions;
        QString avertissement;
        std::optional<reglementDu::Issue> exces;
        try {
          const PaiementScolaire::Enregistre e =
              co_await PaiementScolaire::enregistrerCaisse(ecole, inscriptions, s, h);
          avertissement = e.avertissement;
        } catch (const plafonds::Depasse& d) {
          // Another device took the fee meanwhile: the same question as when this device knows it.
          if (!self) co_return;
          self->poserOccupe(false);
          // Without a known balance there is no excess to put to the user, so the refusal is only
          // shown and the form is unlocked.
          if (!d.reste()) {
            BarreMessage::montrer(self, d.message());
            co_return;
          }
          // Only computed here: C++ allows no co_await inside a catch block, so the question is
          // asked after it.
          exces = reglementDu::verifier(s.montant, *d.reste(), s.devise, reglementDu::Exces::aConfirmer);
        } catch (const std::exception& e) {
          if (!self) co_return;
          self->poserOccupe(false);
          BarreMessage::montrer(self, QStringLiteral("Erreur lors de l'encaissement : ") + texteErreur(e));
          co_return;
        }
        if (exces) {
          self->_enregistrement = true;
          const bool oui = co_await confirmationExces::accepter(self, *exces, s.devise);
          if (!self) co_return;
          self->_enregistrement = false;
          // A yes starts poursuivre again from the form, with a new time stamp and the excess
          // marked as agreed.
          if (oui) self->poursuivre(exces->recu, true);
          co_return;
        }
        // The payment is already recorded at this point, so a sound that can't be played gives a
        // short notice and must not look like a failed payment.
        try {
          LecteurSon::instance().jouer(sons::kLivechat);
        } catch (const std::exception& e) {
          Avis::erreur(QStringLiteral("Erreur son : ") + texteErreur(e), 2000);
        }
        // Shown through Avis and before the test on the page, so the warning is still given when
        // the user has left meanwhile.
        if (!avertissement.isEmpty()) Avis::erreur(avertissement, 4000);
        if (!self) co_return;
        // Replacing the page rather than stacking the next one on it means that going back doesn't
        // return to a form already paid.
        if (auto* nav = Navigateur::de(self)) nav->replace(QStringLiteral("ImprimerScreen"));
      }(QPointer<DialoguePaiementFrais>(this), std::move(s), h),
      QStringLiteral("Paiement des frais"));
}
