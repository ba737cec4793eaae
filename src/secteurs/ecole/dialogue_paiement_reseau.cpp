/*
 * Takes a pupil's fee payment at the register, shows earlier payments and produces their PDF. Most
 * fields are filled in advance from the pupil's row, while the fee and the school year come from
 * sheets read in the local tables and the date from a picker. enregistrer() checks the fields,
 * builds a sale row with PaiementScolaire and waits for the register's callback to store it; the
 * receipt and the closing of the form follow only when that succeeds. `_registre` carries the
 * callbacks and `_ecran` tells whether their screen still exists.
 */
#include "secteurs/ecole/dialogue_paiement_reseau.h"
#include "secteurs/ecole/feuille_reseau.h"

#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/copie_travail.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "impression/blocs_pdf.h"
#include "impression/format_pdf.h"
#include "secteurs/ecole/frais_eleve.h"
#include "secteurs/ecole/paiement_scolaire.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/libelle.h"
#include "ui/partage.h"
#include "ui/police.h"

namespace ecoleDialoguePaiementReseau {
namespace {
// The pickers' titles: 18 px, in points.
constexpr qreal kTitre = 18 * 0.75;
// The choosers' plain amount: 150 reads 150.0.
QString simple(const QVariant& v) { return montants::formatSimple(lecteurNombre::valeur(v).value_or(0)); }

// `choisi` only sets the look and read-only state here. Opening a picker also needs the event
// filter, which the constructor installs, and a branch in eventFilter().
QLineEdit* champ(QWidget* parent, QFormLayout* f, const QString& nom, const QString& libelle, bool choisi) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(nom);
  if (choisi) {
    e->setReadOnly(true);
    e->setPlaceholderText(QStringLiteral("Touchez pour choisir"));
  }
  f->addRow(libelle, e);
  return e;
}
}  // namespace
}  // namespace ecoleDialoguePaiementReseau

// The chosen text itself goes into the sale row's input and to the receipt, so these strings are
// data as well as labels.
QStringList DialoguePaiementReseau::modesPaiement() {
  return {QStringLiteral("Cash"), QStringLiteral("Banque"), QStringLiteral("Mpesa"),
          QStringLiteral("Orange Money"), QStringLiteral("Airtel money")};
}

// The arguments are moved into the members, so the body must read `_apprenant` and `_historique`;
// the parameters are left in a moved-from state.
DialoguePaiementReseau::DialoguePaiementReseau(QWidget* ecran, Registre registre, Row apprenant,
                                               Rows historique, QString anneeCourante)
    : QDialog(ecran),
      _ecran(ecran),
      _registre(std::move(registre)),
      _apprenant(std::move(apprenant)),
      _historique(std::move(historique)),
      _anneeCourante(std::move(anneeCourante)) {
  setObjectName(QStringLiteral("dialoguePaiementReseau"));
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(true);
  setWindowTitle(QStringLiteral("Paiement des Frais "));
  setMinimumWidth(520);
  auto* col = disposition::colonne(this, {20, 16, 20, 14});
  auto* titre = libelle::simple(QStringLiteral("Paiement des Frais "), this, "titre");
  col->addWidget(titre);
  auto* nom = libelle::simple(PaiementScolaire::nomComplet(_apprenant), this, {},
                              QStringLiteral("nomPaiementReseau"));
  police::gras(nom);
  col->addWidget(nom);
  auto* classe = new QLabel(QStringLiteral("Classe / Section : ") + enTexte::champ(_apprenant, "classe") +
                                QStringLiteral(" / ") + enTexte::champ(_apprenant, "section"),
                            this);
  // Plain text keeps a class or section name containing markup characters from being interpreted
  // as rich text.
  classe->setTextFormat(Qt::PlainText);
  col->addWidget(classe);
  auto* f = new QFormLayout;
  _libelle = ecoleDialoguePaiementReseau::champ(this, f, QStringLiteral("fraisPaiementReseau"),
                                                QStringLiteral("Frais à payer"), true);
  _code = ecoleDialoguePaiementReseau::champ(this, f, QStringLiteral("codeFraisPaiementReseau"),
                                             QStringLiteral("Code Frais"), false);
  // The code is filled by choisirFrais() together with the label, so that the two always describe
  // the same fee.
  _code->setReadOnly(true);
  _code->setFocusPolicy(Qt::NoFocus);
  _montant = ecoleDialoguePaiementReseau::champ(this, f, QStringLiteral("montantPaiementReseau"),
                                                QStringLiteral("Montant"), false);
  _montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  _date = ecoleDialoguePaiementReseau::champ(this, f, QStringLiteral("datePaiementReseau"),
                                             QStringLiteral("Date"), true);
  // Today is the default, in the same stored format that choisirDate() writes.
  _date->setText(horloge::maintenant().date().toString(formatsDate::kJourStocke));
  _payePar = ecoleDialoguePaiementReseau::champ(this, f, QStringLiteral("payeParPaiementReseau"),
                                                QStringLiteral("Payé par"), false);
  // The payer and the telephone start from the pupil's guardian columns but stay editable, as
  // someone else may bring the money.
  _payePar->setText(enTexte::champ(_apprenant, "tutaire"));
  _telephone = ecoleDialoguePaiementReseau::champ(this, f, QStringLiteral("telephonePaiementReseau"),
                                                  QStringLiteral("Téléphone"), false);
  _telephone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  _telephone->setText(enTexte::champ(_apprenant, "tel_tutaire"));
  _modes = new QComboBox(this);
  _modes->setObjectName(QStringLiteral("modePaiementReseau"));
  _modes->addItems(modesPaiement());
  _modes->setFocusPolicy(Qt::StrongFocus);
  f->addRow(QStringLiteral("Mode de paiement"), _modes);
  // The year starts empty and has to be chosen. `_anneeCourante` does not fill it; it is only
  // passed along to the register when saving.
  _annee = ecoleDialoguePaiementReseau::champ(this, f, QStringLiteral("anneePaiementReseau"),
                                              QStringLiteral("Année Scolaire"), true);
  col->addLayout(f);
  // These are the three fields made with `choisi`; without the filter they would be read-only with
  // no way to fill them.
  for (QLineEdit* e : {_libelle, _date, _annee}) e->installEventFilter(this);

  // The table shows the history handed to the constructor and is filled once; it is not read again
  // while the form is open.
  _table = new QTableWidget(int(_historique.size()), 3, this);
  _table->setObjectName(QStringLiteral("historiquePaiementReseau"));
  _table->setHorizontalHeaderLabels(
      {QStringLiteral("Date"), QStringLiteral("Libellé"), QStringLiteral("Montant")});
  _table->verticalHeader()->hide();
  _table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  _table->setSelectionMode(QAbstractItemView::NoSelection);
  _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (int i = 0; i < _historique.size(); ++i) {
    const Row& h = _historique[i];
    _table->setItem(i, 0, new QTableWidgetItem(enTexte::champ(h, "date_operation")));
    _table->setItem(i, 1, new QTableWidgetItem(enTexte::champ(h, "produit")));
    _table->setItem(i, 2, new QTableWidgetItem(enTexte::champ(h, "tot_pv")));
  }
  _table->setMinimumHeight(140);
  col->addWidget(_table, 1);
  auto* imprimer = bouton::simple(QStringLiteral("Imprimer historique"), this, "secondaire",
                                  QStringLiteral("imprimerHistoriqueReseau"));
  connect(imprimer, &QPushButton::clicked, this, [this] { imprimerHistorique(); });
  col->addWidget(imprimer, 0, Qt::AlignLeft);

  QPushButton* annuler =
      feuilleReseau::annulerEnregistrer(this, col, QStringLiteral("PaiementReseau"), &_enregistrer);
  // Cancelling refreshes the register before closing, and only while its screen exists, because
  // the callback belongs to that screen.
  connect(annuler, &QPushButton::clicked, this, [this] {
    if (_ecran) _registre.rafraichir();
    reject();
  });
  connect(_enregistrer, &QPushButton::clicked, this,
          [this] { lancerTache(enregistrer(), QStringLiteral("Paiement des frais en réseau local")); });
  clavier::premierFocus(this, _montant);
}

// Finds a field by object name, for example "montantPaiementReseau"; an unknown name gives null.
QLineEdit* DialoguePaiementReseau::champ(const QString& nom) const { return findChild<QLineEdit*>(nom); }

void DialoguePaiementReseau::message(const QString& texte) { BarreMessage::montrer(this, texte, 4000); }

// Picked fields are recognised by pointer. An event from another object goes to the base class,
// and a handled one is consumed so that Return does not also reach the dialog's buttons.
bool DialoguePaiementReseau::eventFilter(QObject* o, QEvent* e) {
  const bool clic = e->type() == QEvent::MouseButtonRelease;
  const bool touche = e->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return ||
                                                        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space);
  if (!clic && !touche) return QDialog::eventFilter(o, e);
  if (o == _libelle)
    choisirFrais();
  else if (o == _annee)
    choisirAnnee();
  else if (o == _date)
    lancerTache(choisirDate(), QStringLiteral("Date d'un paiement"));
  else
    return QDialog::eventFilter(o, e);
  return true;
}

// Returns rows only when there is at least one, so callers need a single test. An empty table
// shows `vide`, a failed read shows the error, and both end in nullopt.
std::optional<Rows> DialoguePaiementReseau::lireReference(const char* table, const QString& vide) {
  try {
    // The table name is joined into the statement, so it must remain a literal from the calling
    // code; the firm and branch go through placeholders.
    Rows lignes = DatabaseService::instance().rawQuery(
        QStringLiteral("SELECT * FROM ") + QLatin1String(table) +
            QStringLiteral(" WHERE idm = ? AND id_suc = ? AND status = 0"),
        {preference::texte(QStringLiteral("idm"), QStringLiteral("no")),
         preference::texte(QStringLiteral("idsuc"), QStringLiteral("no"))});
    if (!lignes.isEmpty()) return lignes;
    message(vide);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Liste de référence non chargée : ") + texteErreur(e);
    message(QStringLiteral("Erreur : ") + texteErreur(e));
  }
  return std::nullopt;
}

// Lists the pupil's own school fee first, then a divider and the catalogue. Each item carries its
// code in UserRole, its label in UserRole + 1 and, for catalogue fees, its amount in UserRole + 2.
QDialog* DialoguePaiementReseau::choisirFrais() {
  const QString devise = preference::texte(QStringLiteral("devise"));
  const std::optional<Rows> lu = lireReference("fraisAutres", QStringLiteral("Aucun frais disponible."));
  if (!lu) return nullptr;
  const Rows& catalogue = *lu;
  QDialog* d = feuilleReseau::creer(this, QStringLiteral("feuilleFraisReseau"),
                                    QStringLiteral("Choisissez le libellé de Frais"),
                                    ecoleDialoguePaiementReseau::kTitre);
  auto* liste = new QListWidget(d);
  liste->setObjectName(QStringLiteral("listeFraisReseau"));
  // With a total of 150 and the currency USD this reads "Frais Scolaire : 150.0USD".
  auto* scolaire = new QListWidgetItem(
      QStringLiteral("Frais Scolaire : ") +
          ecoleDialoguePaiementReseau::simple(_apprenant.value(QStringLiteral("tot_frais"))) + devise,
      liste);
  scolaire->setData(Qt::UserRole, QStringLiteral("FRSC"));
  scolaire->setData(Qt::UserRole + 1, QStringLiteral("Frais Scolaire"));
  auto* separation = new QListWidgetItem(liste);
  // No flags means the line cannot be selected, and the handler below relies on that to ignore it.
  separation->setFlags(Qt::NoItemFlags);
  separation->setSizeHint(QSize(10, 6));
  auto* trait = new QFrame(liste);
  trait->setFrameShape(QFrame::HLine);
  liste->setItemWidget(separation, trait);
  for (const Row& r : catalogue) {
    auto* it = new QListWidgetItem(fraisEleve::libelleChoix(r, devise), liste);
    it->setData(Qt::UserRole, enTexte::champ(r, "code"));
    it->setData(Qt::UserRole + 1, enTexte::champ(r, "nom"));
    it->setData(Qt::UserRole + 2, ecoleDialoguePaiementReseau::simple(r.value(QStringLiteral("montant"))));
  }
  d->layout()->addWidget(liste);
  const auto choisir = [this, d, scolaire](QListWidgetItem* it) {
    if (!(it->flags() & Qt::ItemIsEnabled)) return;
    const QString code = it->data(Qt::UserRole).toString();
    _libelle->setText(it->data(Qt::UserRole + 1).toString());
    _code->setText(code);
    // The school fee leaves the typed amount alone, as its item carries none and the total shown
    // is not necessarily what is paid today. A catalogue fee replaces the amount with its own,
    // except one coded FRSC, which empties the field.
    if (it != scolaire)
      _montant->setText(code == QLatin1String("FRSC") ? QString() : it->data(Qt::UserRole + 2).toString());
    d->accept();
  };
  connect(liste, &QListWidget::itemClicked, d, choisir);
  connect(liste, &QListWidget::itemActivated, d, choisir);
  liste->setCurrentRow(0);
  const QRect g = geometry();
  // The extra 1 counts the school fee line: four catalogue fees give 110 + 34 * 5 = 280. The cap
  // leaves 40 of the form uncovered and the list scrolls beyond it.
  const int h = std::min(g.height() - 40, 110 + 34 * int(catalogue.size() + 1));
  d->setGeometry(g.x(), g.bottom() - h, g.width(), h);
  d->open();
  return d;
}

// The year's name is both shown and written to the field, so the items need no separate data.
QDialog* DialoguePaiementReseau::choisirAnnee() {
  const std::optional<Rows> lu =
      lireReference("anneescolaire", QStringLiteral("Aucune année d'entrée disponible."));
  if (!lu) return nullptr;
  const Rows& annees = *lu;
  QDialog* d = feuilleReseau::creer(this, QStringLiteral("feuilleAnneeReseau"),
                                    QStringLiteral("Choisissez une année scolaire"),
                                    ecoleDialoguePaiementReseau::kTitre);
  auto* liste = new QListWidget(d);
  liste->setObjectName(QStringLiteral("listeAnneesReseau"));
  for (const Row& r : annees) liste->addItem(enTexte::champ(r, "nom"));
  d->layout()->addWidget(liste);
  const auto choisir = [this, d](QListWidgetItem* it) {
    _annee->setText(it->text());
    d->accept();
  };
  connect(liste, &QListWidget::itemClicked, d, choisir);
  connect(liste, &QListWidget::itemActivated, d, choisir);
  liste->setCurrentRow(0);
  const QRect g = geometry();
  const int h = std::min(g.height() - 40, 100 + 34 * int(annees.size()));
  d->setGeometry(g.x(), g.bottom() - h, g.width(), h);
  d->open();
  return d;
}

QCoro::Task<> DialoguePaiementReseau::choisirDate() {
  QPointer<DialoguePaiementReseau> self(this);
  // The permission and today's date are read before the wait, so the values used on return are
  // those from when the picker opened, even past midnight.
  const bool libre = preference::estOui(QStringLiteral("modifier_date"));
  const QDate aujourdhui = horloge::maintenant().date();
  const auto d = co_await dialogueDate::choisir(this, QStringLiteral("Date"), aujourdhui, QDate(2000, 1, 1),
                                                QDate(2101, 1, 1));
  // The form may have been destroyed while the picker was open, and `_date` with it.
  if (!self) co_return;
  // Only a user allowed to change dates records a payment on another day.
  if (!libre)
    _date->setText(aujourdhui.toString(formatsDate::kJourStocke));
  else if (d)
    _date->setText(d->toString(formatsDate::kJourStocke));
}

// Runs in two halves around the wait for the register: first the checks and the row, then the
// receipt. The Enregistrer button is disabled in between and also serves as the guard against a
// second save.
QCoro::Task<> DialoguePaiementReseau::enregistrer() {
  QPointer<DialoguePaiementReseau> self(this);
  if (!_enregistrer->isEnabled() || !_ecran) co_return;
  // Spaces alone do not count as an amount. The label needs no test of its own, because
  // choisirFrais() sets it together with the code.
  if (_code->text().isEmpty() || _montant->text().trimmed().isEmpty() || _date->text().isEmpty() ||
      _payePar->text().isEmpty() || _telephone->text().isEmpty() || _annee->text().isEmpty()) {
    message(QStringLiteral("Veuillez remplir tous les champs correctement."));
    co_return;
  }
  // The result is either an amount or the reason for refusing it; the reason is shown on the field
  // and again as a message.
  const lecteurNombre::MontantSaisi montant = PaiementScolaire::montantSaisi(_montant->text());
  if (!montant) {
    erreurChamp::montrer(_montant, montant.refus);
    message(montant.refus);
    co_return;
  }
  PaiementScolaire::Saisie s;
  s.apprenant = _apprenant;
  s.codeFrais = _code->text();
  s.libelleFrais = _libelle->text();
  s.montant = *montant;
  s.devise = preference::texte(QStringLiteral("devise"));
  s.date = _date->text();
  s.payePar = _payePar->text();
  s.telephone = _telephone->text();
  s.modePaiement = _modes->currentText();
  s.anneeScolaire = _annee->text();
  s.idm = preference::texte(QStringLiteral("idm"));
  s.idSuc = preference::texte(QStringLiteral("idsuc"));
  s.user = preference::texte(QStringLiteral("nom"));
  s.email = preference::texte(QStringLiteral("email"));
  // The row is complete before the wait, so changes made to the fields during the save do not
  // affect what is stored or the invoice number used for the receipt.
  const Row ligne = PaiementScolaire::ligneVente(s, PaiementScolaire::horodater(horloge::maintenant()),
                                                 enTexte::champ(_apprenant, "classe"),
                                                 enTexte::champ(_apprenant, "section"));
  _enregistrer->setEnabled(false);
  QPointer<QWidget> ecran = _ecran;
  // A copy of the callbacks lives in the coroutine, so they can still be called after accept(),
  // whatever happens to the form and its member.
  const Registre registre = _registre;
  const bool ecrit = co_await registre.enregistrerPaiement(ligne, _anneeCourante);
  // With the form gone the rest is skipped, including the receipt, whatever the outcome of the
  // save.
  if (!self) co_return;
  _enregistrer->setEnabled(true);
  // Sent for a failure as well as a success, with the result as argument, after the button is
  // usable again.
  Q_EMIT enregistrementFini(ecrit);
  // After a failed save the form stays open with its values, so the user can try again.
  if (!ecrit || !ecran) co_return;
  // The number comes from the very row that was stored, so the receipt and the sale carry the same
  // "facture".
  PaiementScolaire::remettreRecu(enTexte::champ(ligne, "facture"), s.modePaiement,
                                 PaiementScolaire::nomComplet(_apprenant), s.anneeScolaire);
  registre.sonner();
  // The modal form closes before the register opens the receipt, so it no longer blocks input to
  // the other windows.
  accept();
  registre.ouvrirRecu();
}

// Works only from its arguments, so it can be used without an open form. `pages` may be null when
// the caller wants just the bytes.
QByteArray DialoguePaiementReseau::historiquePdf(const Rows& historique, const Row& apprenant, int* pages) {
  DocumentPdf doc(FormatPdf::a4(20 * kPointsParMm));
  doc.setTitre(QStringLiteral("Historique de paiement"));
  doc.ajouter<TextePdf>(QStringLiteral("Historique de paiement"), StylePdf{16, true});
  doc.ajouter<TextePdf>(PaiementScolaire::nomComplet(apprenant), StylePdf{11});
  doc.ajouter<TextePdf>(QStringLiteral("Classe/Section: ") + enTexte::champ(apprenant, "classe") +
                            QLatin1Char('/') + enTexte::champ(apprenant, "section"),
                        StylePdf{11});
  doc.ajouter<FiletPdf>();
  auto& t = doc.ajouter<TableauPdf>(std::vector<ColonnePdf>{
      {QStringLiteral("Date")}, {QStringLiteral("Libellé"), 0, 2}, {QStringLiteral("Montant")}});
  // Same three columns as the table on screen. An empty history gives a document with the headings
  // and no payment lines.
  for (const Row& h : historique)
    t.ajouterLigne(
        {enTexte::champ(h, "date_operation"), enTexte::champ(h, "produit"), enTexte::champ(h, "tot_pv")});
  QByteArray octets = doc.produire();
  if (pages) *pages = doc.nombrePages();
  return octets;
}

// Prints the history the form was opened with, so a payment saved from this form is not in it.
// Returns the path written, or an empty string after showing the folder that could not be written
// to.
QString DialoguePaiementReseau::imprimerHistorique() {
  // The file name is the same for every pupil and is also the name offered when sharing.
  const QString chemin = copieTravail::ecrireSous(historiquePdf(_historique, _apprenant),
                                                  QStringLiteral("historique_paiementApprenant.pdf"));
  if (chemin.isEmpty()) {
    message(QStringLiteral("Impossible d'écrire l'historique : ") + copieTravail::dossier());
    return {};
  }
  partage::partagerOuSignaler(this, chemin, QStringLiteral("historique_paiementApprenant.pdf"), QString());
  return chemin;
}
