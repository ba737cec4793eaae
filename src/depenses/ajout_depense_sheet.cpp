/*
 * Shows the form that records one expense, and saves it. The constructor lays out the fields,
 * which the other methods find again by object name; read-only fields open a picker that runs as a
 * background task and writes its result back. Choices with side effects (category, worker, payment
 * mode) go through their own setter. Saving checks the fields, builds a row, hands it to the
 * expense service, then closes the sheet and calls back the screen through its Lien. Sheet, dialog
 * and screen can each disappear while a task waits, hence the QPointers tested after a co_await.
 */
#include "depenses/ajout_depense_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "depenses/bon_caisse.h"
#include "depenses/categories_depenses_service.h"
#include "depenses/depense_ligne.h"
#include "depenses/depenses_service.h"
#include "depenses/ecran_depenses_commun.h"
#include "depenses/elements_depenses.h"
#include "depenses/feuille_saisie.h"
#include "depenses/sources_fonds.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/champ_bordereau.h"
#include "ui/champ_suggestions.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/saisie.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace ed = elementsDepenses;
namespace edc = ecranDepenses;
namespace ds = depensesService;

namespace ajoutDepenseSheet {
namespace {
// Declared ahead because the add button of the dialog below refills the list through it.
QCoro::Task<> remplirCategories(QPointer<QDialog> d, bool admin);

// The category dialog of the form: the list, and for the administrator adding and removing.
// The label chosen is left in the dialog's property "choix".
QDialog* dialogueCategories(QWidget* parent, bool admin) {
  auto* d = new QDialog(parent);
  d->setObjectName(QStringLiteral("dialogueCategorie"));
  d->setWindowTitle(QStringLiteral("Catégorie"));
  d->setMinimumSize(380, 460);
  auto* l = new QVBoxLayout(d);
  auto* t = libelle::simple(QStringLiteral("Catégorie"), d, "sous-titre");
  l->addWidget(t);
  auto* liste = new QListWidget(d);
  liste->setObjectName(QStringLiteral("liste"));
  QLineEdit* nouvelle = nullptr;
  if (admin) {
    auto* ligne = new QHBoxLayout;
    nouvelle = saisie::champ(d, QStringLiteral("nouvelleCategorie"), QStringLiteral("Nouvelle catégorie…"));
    auto* ajout = bouton::simple(QStringLiteral("+"), d, "succes", QStringLiteral("ajouterCategorie"));
    ajout->setToolTip(QStringLiteral("Ajouter"));
    ajout->setAccessibleName(QStringLiteral("Ajouter"));
    ligne->addWidget(nouvelle, 1);
    ligne->addWidget(ajout);
    l->addLayout(ligne);
    // The dialog can be closed while the addition is still awaited, so the task gets a guarded
    // pointer instead of d itself.
    QPointer<QDialog> pd(d);
    QObject::connect(ajout, &QPushButton::clicked, d, [pd, nouvelle] {
      // The coroutine lambda captures nothing and takes parameters instead: parameters are kept in
      // the coroutine's frame, while captures would die with the temporary lambda at the first
      // suspension.
      lancerTache(
          [](QPointer<QDialog> dlg, QPointer<QLineEdit> champ, QString texte) -> QCoro::Task<> {
            CategoriesDepensesService s;
            const bool ajoutee = co_await s.ajouter(texte);
            // When the addition is refused the typed text stays in the field; it is cleared only
            // after a success.
            if (!ajoutee || !dlg) co_return;
            if (champ) champ->clear();
            co_await remplirCategories(dlg, true);
          }(pd, QPointer<QLineEdit>(nouvelle), nouvelle->text()),
          QStringLiteral("Catégorie"));
    });
  }
  l->addWidget(liste, 1);
  QObject::connect(liste, &QListWidget::itemClicked, d, [d](QListWidgetItem* it) {
    d->setProperty("choix", it->data(Qt::UserRole).toString());
    d->accept();
  });
  // Activation covers the keyboard, where no click is emitted. Where a click also activates, both
  // handlers leave the same label.
  QObject::connect(liste, &QListWidget::itemActivated, d, [d](QListWidgetItem* it) {
    d->setProperty("choix", it->data(Qt::UserRole).toString());
    d->accept();
  });
  clavier::premierFocus(d, nouvelle ? static_cast<QWidget*>(nouvelle) : liste);
  return d;
}

// Reads the categories and rebuilds the list from nothing. It serves the first display as well as
// the refresh after an addition or a removal.
QCoro::Task<> remplirCategories(QPointer<QDialog> d, bool admin) {
  CategoriesDepensesService s;
  const Rows r = co_await s.getCategories();
  if (!d) co_return;
  auto* liste = d->findChild<QListWidget*>(QStringLiteral("liste"));
  // Cleared only once the rows have arrived. There is no suspension from here to the end, so two
  // overlapping refills cannot mix their rows.
  liste->clear();
  for (const Row& c : r) {
    const QString libelle = c.value(QStringLiteral("libelle")).toString();
    const QString iu = c.value(QStringLiteral("iu")).toString();
    auto* it = new QListWidgetItem(libelle, liste);
    // The label is what the click handlers read back from the item, and it is also what the
    // expense stores as its category.
    it->setData(Qt::UserRole, libelle);
    // A category without a key gets no delete button, because the removal is asked by key.
    if (!admin || iu.isEmpty()) continue;
    auto* cellule = new QWidget(liste);
    auto* h = disposition::ligne(cellule, {0, 0, 4, 0});
    h->addStretch();
    auto* suppr = bouton::outil(QStringLiteral("🗑"), QStringLiteral("Supprimer"), cellule,
                                QStringLiteral("supprimer_") + iu);
    suppr->setAccessibleName(QStringLiteral("Supprimer ") + libelle);
    h->addWidget(suppr);
    liste->setItemWidget(it, cellule);
    // The refill destroys the very row that holds this button, so the task works on copies of the
    // key and the flag, never on the button.
    QObject::connect(suppr, &QToolButton::clicked, d, [d, iu, admin] {
      lancerTache(
          [](QPointer<QDialog> dlg, QString ciu, bool adm) -> QCoro::Task<> {
            CategoriesDepensesService s;
            co_await s.supprimer(ciu);
            if (dlg) co_await remplirCategories(dlg, adm);
          }(d, iu, admin),
          QStringLiteral("Catégorie"));
    });
  }
}
}  // namespace
}  // namespace ajoutDepenseSheet

AjoutDepenseSheet::AjoutDepenseSheet(QWidget* ecran, Lien lien)
    : QDialog(ecran, Qt::FramelessWindowHint | Qt::Dialog), _ecran(ecran), _lien(std::move(lien)) {
  _col = feuilleSaisie::charpente(this, QStringLiteral("AjoutDepenseSheet"),
                                  QStringLiteral("Ajouter une dépense"));
  // Widgets not created by ajouterChamp need the sheet's content widget as their parent, to sit
  // beside the other fields.
  QWidget* contenu = _col->parentWidget();

  QLineEdit* date = ajouterChamp(QStringLiteral("date"), QStringLiteral("Date de l'opération"), true);
  // enregistrer cuts the year and the month out of this text by position, so the stored format has
  // to begin with the year.
  date->setText(horloge::maintenant().toString(formatsDate::kJourStocke));
  edc::ouvrirAuClic(date, [this] {
    lancerTache(
        [](QPointer<AjoutDepenseSheet> self) -> QCoro::Task<> {
          const QDate j = horloge::maintenant().date();
          const auto c = co_await dialogueDate::choisir(self, QStringLiteral("Date de l'opération"), j,
                                                        QDate(2000, 1, 1), QDate(2101, 1, 1));
          // No date chosen leaves the field as it was.
          if (self && c) self->champ(QStringLiteral("date"))->setText(c->toString(formatsDate::kJourStocke));
        }(this),
        QStringLiteral("Date"));
  });

  QLineEdit* numero = ajouterChamp(QStringLiteral("numero"), QStringLiteral("Numéro de bon"), false);
  // A number is only proposed: the field stays editable, and the renewal button draws another from
  // the same function.
  numero->setText(depenseLigne::numeroBon());
  edc::boutonRenouveler(numero, depenseLigne::numeroBon);

  _motif = new ChampSuggestions([](QString t) { return ds::rechercher(QStringLiteral("motif"), t); },
                                {QStringLiteral("Motif"), QStringLiteral("Rechercher un Motif")}, contenu);
  _motif->setObjectName(QStringLiteral("motif"));
  _col->addWidget(_motif);

  QLineEdit* categorie = ajouterChamp(QStringLiteral("categorie"), QStringLiteral("Catégorie"), true);
  categorie->setText(_lien.categorie);
  edc::ouvrirAuClic(categorie, [this] { lancerTache(_ouvrirCategories(), QStringLiteral("Catégorie")); });

  QLineEdit* travailleur = ajouterChamp(QStringLiteral("travailleur"), QStringLiteral("Travailleur"), true);
  // ajouterChamp returns the edit alone, so the row around it is looked up by name. It must be
  // found, since it is used at once. choisirCategorie shows it again for a staff category.
  _ligneTravailleur = findChild<QWidget*>(QStringLiteral("ligne_travailleur"));
  _ligneTravailleur->hide();
  edc::ouvrirAuClic(travailleur,
                    [this] { lancerTache(_ouvrirTravailleurs(), QStringLiteral("Travailleur")); });

  QLineEdit* montant = ajouterChamp(QStringLiteral("montant"), QStringLiteral("Montant"), false);
  montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);

  QLineEdit* devise = ajouterChamp(QStringLiteral("devise"), QStringLiteral("Devise"), true);
  devise->setText(QStringLiteral("FC"));
  edc::ouvrirAuClic(devise, [this] {
    lancerTache(choisirParmi(QStringLiteral("devise"), QStringLiteral("Devise"), ds::devisesFormulaire()),
                QStringLiteral("Devise"));
  });

  QLineEdit* mode = ajouterChamp(QStringLiteral("mode"), QStringLiteral("Mode de paiement"), true);
  edc::ouvrirAuClic(mode, [this] { lancerTache(_ouvrirModes(), QStringLiteral("Mode")); });
  _bordereau = new ChampBordereau(false, true, contenu);
  _bordereau->setObjectName(QStringLiteral("bordereau"));
  _col->addWidget(_bordereau);
  // Comes after both the mode field and the slip field exist, because choisirMode writes to the
  // two of them.
  choisirMode(_lien.modeDefaut);

  QLineEdit* type = ajouterChamp(QStringLiteral("type"), QStringLiteral("Type de dépense"), true);
  type->setText(QStringLiteral("Charge"));
  edc::ouvrirAuClic(type, [this] {
    lancerTache(choisirParmi(QStringLiteral("type"), QStringLiteral("Type de dépense"),
                             {QStringLiteral("Charge"), QStringLiteral("Investissement")}),
                QStringLiteral("Type"));
  });

  _beneficiaire = new ChampSuggestions(
      [](QString t) { return ds::rechercher(QStringLiteral("beneficiaire"), t); },
      {QStringLiteral("Bénéficiaire"), QStringLiteral("Rechercher un bénéficiaire")}, contenu);
  _beneficiaire->setObjectName(QStringLiteral("beneficiaire"));
  _col->addWidget(_beneficiaire);

  _enregistrer = edc::boutonEnregistrer(_col, QStringLiteral("Enregistrer et Imprimer"));
  connect(_enregistrer, &QPushButton::clicked, this,
          [this] { lancerTache(enregistrer(), QStringLiteral("Dépense")); });

  // The cursor starts on the reason, the first field that has to be typed: date and number are
  // already filled.
  clavier::premierFocus(this, _motif->champ());
  clavier::actionPrincipale(this, _enregistrer);
  clavier::retour(this);
}

QLineEdit* AjoutDepenseSheet::ajouterChamp(const QString& nom, const QString& libelle, bool lectureSeule) {
  return feuilleSaisie::champ(_col, nom, libelle, lectureSeule);
}

// Gives null for an unknown name, and callers use the result directly, so names must match those
// passed to ajouterChamp.
QLineEdit* AjoutDepenseSheet::champ(const QString& nom) const { return findChild<QLineEdit*>(nom); }

// isHidden reads the row's own flag; isVisible would also be false whenever the sheet itself is
// not on screen.
bool AjoutDepenseSheet::travailleurVisible() const { return !_ligneTravailleur->isHidden(); }

void AjoutDepenseSheet::ouvrir() { feuilleSaisie::ouvrir(this, 720); }

void AjoutDepenseSheet::choisirCategorie(const QString& libelle) {
  champ(QStringLiteral("categorie"))->setText(libelle);
  // The choice is handed to the screen's callback only while that screen exists.
  if (_ecran) _lien.retenirCategorie(libelle);
  _ligneTravailleur->setVisible(ds::categoriesPersonnel().contains(libelle));
}

// The field shows the worker's key while the name goes to the beneficiary. enregistrer then stores
// the key in id_user, in place of the user's email.
void AjoutDepenseSheet::choisirTravailleur(const QString& nom, const QString& iu) {
  champ(QStringLiteral("travailleur"))->setText(iu);
  _travailleurIu = iu;
  _beneficiaire->champ()->setText(nom);
}

// Every change of mode passes here, so that the slip field follows the mode shown.
void AjoutDepenseSheet::choisirMode(const QString& mode) {
  champ(QStringLiteral("mode"))->setText(mode);
  _bordereau->setMode(mode);
}

// The arguments are taken by value because the task outlives the call that starts it: references
// to the caller's temporaries would dangle after the first suspension.
QCoro::Task<> AjoutDepenseSheet::choisirParmi(QString nomChamp, QString titre, QStringList valeurs) {
  QPointer<AjoutDepenseSheet> self(this);
  const auto i = co_await ed::choisir(this, QStringLiteral("choix_") + nomChamp, titre, valeurs);
  if (self && i) champ(nomChamp)->setText(valeurs.at(*i));
}

QCoro::Task<> AjoutDepenseSheet::_ouvrirModes() {
  QPointer<AjoutDepenseSheet> self(this);
  if (!_ecran) co_return;
  const QStringList modes = _lien.modesPaiement();
  QStringList soldes;
  // One balance per mode, in the same order and in the currency now selected, since the picker
  // pairs the two lists by position.
  for (const QString& m : modes)
    soldes << _lien.sources->_soldeSourceTexte(m, champ(QStringLiteral("devise"))->text());
  const auto i = co_await ed::choisir(this, QStringLiteral("choix_mode"), QStringLiteral("Mode de paiement"),
                                      modes, soldes);
  if (self && i) choisirMode(modes.at(*i));
}

QCoro::Task<> AjoutDepenseSheet::_ouvrirCategories() {
  QPointer<AjoutDepenseSheet> self(this);
  const bool admin = PreferencesStore::instance().texte(QStringLiteral("role")) == QLatin1String("Admin");
  QPointer<QDialog> d = ajoutDepenseSheet::dialogueCategories(this, admin);
  d->setProperty("admin", admin);
  // Filled before the wait on the dialog begins, so the user does not start from an empty list.
  co_await ajoutDepenseSheet::remplirCategories(d, admin);
  if (!d) co_return;
  const int r = co_await dialogueDate::attendre(d);
  // Read before the dialog is released. The text is empty when no category was clicked, and the
  // current one is then kept.
  const QString choix = d ? d->property("choix").toString() : QString();
  if (d) d->deleteLater();
  if (self && r == QDialog::Accepted && !choix.isEmpty()) choisirCategorie(choix);
}

QCoro::Task<> AjoutDepenseSheet::_ouvrirTravailleurs() {
  QPointer<AjoutDepenseSheet> self(this);
  const Rows t = co_await ds::_getTravailleursList();
  if (!self) co_return;
  QStringList noms;
  // Names keep the order of t, so the chosen index leads back to the right row even when two
  // workers share a name.
  for (const Row& r : t) noms << r.value(QStringLiteral("nom")).toString();
  const auto i = co_await ed::choisir(this, QStringLiteral("choix_travailleur"),
                                      QStringLiteral("Sélectionner un travailleur"), noms);
  if (self && i) choisirTravailleur(noms.at(*i), t.at(*i).value(QStringLiteral("iu")).toString());
}

void AjoutDepenseSheet::occupe(bool oui) { _enregistrer->setOccupe(oui); }

// Everything up to the save runs without suspension, so the row reflects the form at the moment of
// the click.
QCoro::Task<> AjoutDepenseSheet::enregistrer() {
  QPointer<AjoutDepenseSheet> self(this);
  // Screen and Lien are copied into the coroutine so that the steps after the save can still use
  // them once the sheet is gone.
  QPointer<QWidget> ecran = _ecran;
  const Lien lien = _lien;
  // The busy state of the button doubles as the lock against a second save. Each refusal below
  // lifts it, otherwise the sheet could not be saved again.
  if (!ecran || _enregistrer->estOccupe()) co_return;
  occupe(true);
  const ContexteDepenses ctx = lien.contexte();
  const QString motif = _motif->champ()->text();
  const QString categorie = champ(QStringLiteral("categorie"))->text();
  const QString beneficiaire = _beneficiaire->champ()->text();
  const QString date = champ(QStringLiteral("date"))->text();
  const QString numero = champ(QStringLiteral("numero"))->text();
  const QString mode = champ(QStringLiteral("mode"))->text();
  if (motif.isEmpty() || categorie.isEmpty() || beneficiaire.isEmpty()) {
    ed::erreur(ecran, QStringLiteral("Veuillez remplir tous les champs obligatoires"));
    occupe(false);
    co_return;
  }
  // The number is the row's merge key with the server: it cannot be empty.
  if (numero.trimmed().isEmpty()) {
    ed::erreur(ecran, QStringLiteral("Veuillez saisir le numéro de bon"));
    occupe(false);
    co_return;
  }
  // The result tests false when the text is not an accepted amount, and then carries the reason
  // added to the message.
  const lecteurNombre::MontantSaisi montant = ds::lireMontant(champ(QStringLiteral("montant"))->text());
  if (!montant) {
    ed::erreur(ecran, lecteurNombre::refusAvecRaison(QStringLiteral("Montant invalide"), montant.refus));
    occupe(false);
    co_return;
  }
  try {
    // Month and year are text cut from the date: 2027-03-09 gives mois "03" and annee "2027".
    Row ligne{{QStringLiteral("motif"), motif},
              {QStringLiteral("categorie"), categorie},
              {QStringLiteral("montant"), *montant},
              {QStringLiteral("date_operation"), date},
              {QStringLiteral("beneficiaire"), beneficiaire},
              {QStringLiteral("mois"), date.mid(5, 2)},
              {QStringLiteral("annee"), date.left(4)},
              {QStringLiteral("user"), ctx.nom},
              {QStringLiteral("id_user"), _travailleurIu.isEmpty() ? ctx.email : _travailleurIu},
              {QStringLiteral("idm"), ctx.idm},
              {QStringLiteral("id_suc"), ctx.idsuc},
              {QStringLiteral("iu"), numero},
              {QStringLiteral("status"), QStringLiteral("0")},
              {QStringLiteral("devise"), champ(QStringLiteral("devise"))->text()},
              {QStringLiteral("type_depense"), champ(QStringLiteral("type"))->text()},
              {QStringLiteral("mode_paiement"), mode}};
    const QString bordereau = _bordereau->numero();
    // An empty slip number leaves the column out of the row altogether.
    if (!bordereau.isEmpty()) ligne.insert(QStringLiteral("num_bordereau"), bordereau);
    ligne.insert(QStringLiteral("numero_course"),
                 PreferencesStore::instance().texte(QStringLiteral("numero_course")));
    // The account stays empty when charge() is false; the save is still attempted.
    const QString compte = lien.sources->charge() ? lien.sources->compteDe(mode) : QString();

    const IssueDepense issue = co_await ds::_saveDepense(ligne, compte);
    if (!ecran) co_return;
    // A number already taken is told in a dialog to acknowledge. The sheet stays open with its
    // entries, so another number can be tried.
    if (issue.nature == IssueDepense::Nature::NumeroPris) {
      if (self) occupe(false);
      co_await ed::informer(this, QStringLiteral("Numéro de bon"), issue.message);
      co_return;
    }
    if (!issue.ok()) {
      // The sheet stays with what was typed: the same save can be asked again from it.
      ed::erreur(ecran, issue.message, issue.dureeMs);
      if (self) occupe(false);
      co_return;
    }
    // Awaited before the screen reloads, so that reload comes after the sources are renewed. The
    // screen is tested again because this is one more suspension.
    if (SourcesFonds::secteurChange()) co_await lien.rechargerSources();
    if (!ecran) co_return;
    // The coroutine still runs as a member of the sheet, hence deleteLater rather than delete.
    // From here on only local copies are used.
    if (self) {
      occupe(false);
      hide();
      deleteLater();
    }
    lien.recharger();
    // ctx was read at the start, so this branch and the next follow the same answer even if the
    // connection changed during the save.
    if (!ctx.online) lien.envoyer();
    if (ctx.online) {
      ed::info(ecran, issue.message);
      co_return;
    }
    // The voucher is printed from the stored row, read back by its number, not from the form.
    // Nothing is printed when no row is found.
    if (const auto lue = ds::lireParIu(numero)) co_await bonCaisse::_printBonDeSortie(*lue);
  } catch (const std::exception& e) {
    // Exceptions from the steps after the save, such as a reload or the printing, arrive here too,
    // when the expense is already recorded.
    edc::signalerErreur(ecran, e);
    if (self) occupe(false);
  }
}
