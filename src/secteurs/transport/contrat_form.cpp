/*
 * Runs the rental sheet: it gathers the renter, duration and payment, shows the expected end and
 * the amounts as they are typed, then saves or closes the contract. The arithmetic, the rows and
 * the storage belong to contratLocation; this class turns fields into a Saisie and reacts to the
 * outcome. Whether _contrat holds a value decides the mode, and with it which widgets exist and
 * which fields can change. The saving, closing and date-picking tasks suspend while the form may
 * be destroyed, so they test a QPointer to it before touching members again. _occupe keeps saves
 * and closings from overlapping, and _enregistre blocks a second save after a paid one.
 */
#include "secteurs/transport/contrat_form.h"

#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/reglement_du.h"
#include "core/taches.h"
#include "secteurs/transport/elements_transport.h"
#include "secteurs/transport/preferences_transport.h"
#include "secteurs/transport/transport_api.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/confirmation_exces.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/dialogue_heure.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/surface.h"
#include "ui/voile.h"

namespace cl = contratLocation;
namespace et = elementsTransport;

namespace transportContratForm {
namespace {

QString date(const QDateTime& d) { return d.toString(formatsDate::kMoment); }
}  // namespace
}  // namespace transportContratForm

// ecran must not be null, as its window becomes the parent on which ouvrir and the dragging base
// their geometry. The rows and ids are the form's own copies, so a reload of the board does not
// change them under an open sheet.
ContratForm::ContratForm(Row item, std::optional<Row> contrat, QString idm, QString idSuc, QWidget* ecran)
    : QDialog(ecran->window(), Qt::FramelessWindowHint | Qt::Dialog),
      _item(std::move(item)),
      _contrat(std::move(contrat)),
      _idm(std::move(idm)),
      _idSuc(std::move(idSuc)) {
  setObjectName(QStringLiteral("contratForm"));
  setAttribute(Qt::WA_StyledBackground);
  // Closing destroys the form, so it has to live on the heap, and hiding is the way to keep it for
  // later.
  setAttribute(Qt::WA_DeleteOnClose);
  setProperty("role", "feuille");
  setModal(true);
  // The start is set before the widgets are filled because a stored contract may replace it in
  // _loadContratData. The end and the totals come last, once quantity, start and payments have
  // their first values.
  _debut = horloge::maintenant();
  construireUi();
  if (_contrat) _loadContratData();
  _updateDateFin();
  _calculateTotal();
}

void ContratForm::construireUi() {
  auto* racine = disposition::colonne(this, {0, 8, 0, 0});
  auto* poignee = surface::cadre(this, "poignee");
  poignee->setFixedSize(44, 5);
  racine->addWidget(poignee, 0, Qt::AlignHCenter);
  auto* defile = defilement::zone(this);
  defile->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* corps = surface::fond(nullptr, "transparent");
  auto* l = disposition::colonne(corps, {20, 8, 20, 16}, 6);
  defile->setWidget(corps);
  racine->addWidget(defile, 1);

  auto* titre = libelle::simple(
      _contrat ? QStringLiteral("Gestion du contrat") : QStringLiteral("Nouvelle location"), corps, "titre");
  titre->setObjectName(QStringLiteral("titreContrat"));
  l->addWidget(titre);
  auto* boite = carte::cadre(corps);
  auto* lb = new QHBoxLayout(boite);
  auto* infos = new QVBoxLayout;
  auto* designation = libelle::simple(enTexte::champ(_item, "designation"), boite);
  police::gras(designation);
  infos->addWidget(designation);
  infos->addWidget(libelle::simple(enTexte::champ(_item, "categorie"), boite, "discret"));
  infos->addWidget(libelle::simple(
      QStringLiteral("Prix: ") +
          montants::formatMontant(TransportApi::nombre(_item.value(QStringLiteral("prix_unitaire"))),
                                  enTexte::champ(_item, "devise")) +
          QStringLiteral(" /  ") + enTexte::champ(_item, "type_tarification"),
      boite));
  lb->addLayout(infos, 1);
  if (_contrat) {
    auto* cloturer =
        bouton::simple(QStringLiteral("Clôturer"), boite, "danger", QStringLiteral("cloturerContrat"));
    connect(cloturer, &QPushButton::clicked, this,
            [this] { lancerTache(_cloturerContrat(), QStringLiteral("Clôturer")); });
    lb->addWidget(cloturer, 0, Qt::AlignTop);
  }
  l->addWidget(boite);

  auto* types = new QHBoxLayout;
  types->addWidget(libelle::simple(QStringLiteral("Type: "), corps));
  _individu = bouton::simple(QStringLiteral("Individu"), corps, {}, QStringLiteral("typeIndividu"));
  _societe = bouton::simple(QStringLiteral("Société"), corps, {}, QStringLiteral("typeSociete"));
  for (QPushButton* b : {_individu, _societe}) {
    b->setProperty("role", "puce");
    b->setCheckable(true);
    types->addWidget(b);
  }
  types->addStretch();
  l->addLayout(types);
  _ligneCivilite = new QWidget(corps);
  auto* lc = disposition::colonne(_ligneCivilite, {});
  lc->addWidget(libelle::simple(QStringLiteral("Civilité"), _ligneCivilite, "petit"));
  _civilite = new QComboBox(_ligneCivilite);
  _civilite->setObjectName(QStringLiteral("civilite"));
  _civilite->addItems({QStringLiteral("M."), QStringLiteral("Mme"), QStringLiteral("Mlle")});
  lc->addWidget(_civilite);
  l->addWidget(_ligneCivilite);
  // The one place where the renter's type changes: it keeps _type, both pills and the civility row
  // in step. A click on a pill already checked unchecks it first, and setChecked here puts it
  // back, so one of the two stays chosen.
  const auto choisirType = [this](const QString& t) {
    _type = t;
    _individu->setChecked(t == QLatin1String("individu"));
    _societe->setChecked(t == QLatin1String("societe"));
    _ligneCivilite->setVisible(t == QLatin1String("individu"));
  };
  connect(_individu, &QPushButton::clicked, this, [choisirType] { choisirType(QStringLiteral("individu")); });
  connect(_societe, &QPushButton::clicked, this, [choisirType] { choisirType(QStringLiteral("societe")); });
  choisirType(_type);

  _nom = et::champ(l, corps, QStringLiteral("nomClient"), QStringLiteral("Nom complet *"), 38);
  _erreurNom = libelle::simple(QStringLiteral("Requis"), corps, "erreur-champ");
  _erreurNom->hide();
  l->addWidget(_erreurNom);
  _tel = et::champ(l, corps, QStringLiteral("telClient"), QStringLiteral("Téléphone"), 38);
  _tel->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  _adresse = et::champ(l, corps, QStringLiteral("adresseClient"), QStringLiteral("Adresse"), 38);
  l->addWidget(libelle::simple(QStringLiteral("Pièce d'identité"), corps, "petit"));
  _piece = new QComboBox(corps);
  _piece->setObjectName(QStringLiteral("pieceIdentite"));
  // The blank first entry means no document was given, and it is also where _loadContratData lands
  // when the stored document is not in the list.
  _piece->addItems(
      {QString(), QStringLiteral("Carte Electeur"), QStringLiteral("Passeport"), QStringLiteral("Permis")});
  l->addWidget(_piece);
  _numeroPiece = et::champ(l, corps, QStringLiteral("numeroPiece"), QStringLiteral("N° pièce"), 38);
  auto* sep = surface::cadre(corps, "separateur");
  sep->setFrameShape(QFrame::HLine);
  l->addWidget(sep);
  auto* ligneDebut = new QHBoxLayout;
  ligneDebut->addWidget(libelle::simple(QStringLiteral("Date de début"), corps));
  _libelleDebut = libelle::simple(QString(), corps);
  _libelleDebut->setObjectName(QStringLiteral("dateDebut"));
  ligneDebut->addWidget(_libelleDebut, 1, Qt::AlignRight);
  auto* calendrier = bouton::outil(QStringLiteral("📅"), QStringLiteral("Choisir la date de début"), corps,
                                   QStringLiteral("choisirDebut"));
  calendrier->setAccessibleName(QStringLiteral("Choisir la date de début"));
  // An existing contract keeps its start: its end follows from the stored one.
  calendrier->setEnabled(!_contrat);
  connect(calendrier, &QToolButton::clicked, this,
          [this] { lancerTache(choisirDebut(), QStringLiteral("Date de début")); });
  ligneDebut->addWidget(calendrier);
  l->addLayout(ligneDebut);
  _quantite = et::champ(l, corps, QStringLiteral("quantite"),
                        QStringLiteral("Quantité (en ") +
                            enTexte::champ(_item, "type_tarification").toLower() + QStringLiteral(") *"),
                        38);
  // The first quantity is one unit of the item's tariff. It is set before textChanged is connected
  // below, so no recalculation runs while the labels it writes to are still to be created.
  _quantite->setText(QStringLiteral("1"));
  _quantite->setInputMethodHints(Qt::ImhDigitsOnly);
  _erreurQuantite = libelle::simple(QStringLiteral("Requis"), corps, "erreur-champ");
  _erreurQuantite->hide();
  l->addWidget(_erreurQuantite);
  auto* ligneFin = new QHBoxLayout;
  ligneFin->addWidget(libelle::simple(QStringLiteral("Date fin prévue"), corps));
  _libelleFin = libelle::simple(QString(), corps);
  _libelleFin->setObjectName(QStringLiteral("dateFinPrevue"));
  ligneFin->addWidget(_libelleFin, 1, Qt::AlignRight);
  l->addLayout(ligneFin);
  _caution = et::champ(l, corps, QStringLiteral("caution"), QStringLiteral("Caution"), 38);
  _caution->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  _paye =
      et::champ(l, corps, QStringLiteral("payeMaintenant"), QStringLiteral("Montant payé maintenant"), 38);
  _paye->setPlaceholderText(QStringLiteral("Saisissez le montant payé maintenant"));
  _paye->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  // These two labels exist for a running contract alone and stay null otherwise, which is why
  // _calculateTotal tests them before writing.
  if (_contrat) {
    l->addWidget(libelle::simple(QStringLiteral("Total déjà payé"), corps, "petit"));
    _deja = libelle::simple(QString(), corps, "encadre");
    _deja->setObjectName(QStringLiteral("dejaPaye"));
    l->addWidget(_deja);
    _apres = libelle::simple(QString(), corps);
    _apres->setObjectName(QStringLiteral("totalApres"));
    police::gras(_apres);
    l->addWidget(_apres);
  }
  auto* totaux = new QHBoxLayout;
  _totalPrevu = libelle::simple(QString(), corps);
  _totalPrevu->setObjectName(QStringLiteral("totalPrevu"));
  _reste = libelle::simple(QString(), corps);
  _reste->setObjectName(QStringLiteral("reste"));
  totaux->addWidget(_totalPrevu, 1);
  totaux->addWidget(_reste);
  l->addLayout(totaux);
  auto* boutons = new QHBoxLayout;
  _enregistrer =
      new QPushButton(_contrat ? QStringLiteral("Mettre à jour") : QStringLiteral("Enregistrer"), corps);
  _enregistrer->setObjectName(QStringLiteral("enregistrerContrat"));
  _enregistrer->setProperty("role", "succes");
  auto* annuler =
      bouton::simple(QStringLiteral("Annuler"), corps, "secondaire", QStringLiteral("annulerContrat"));
  boutons->addWidget(_enregistrer, 1);
  boutons->addWidget(annuler, 1);
  l->addLayout(boutons);
  connect(_enregistrer, &QPushButton::clicked, this,
          [this] { lancerTache(_saveContrat(), QStringLiteral("Contrat")); });
  connect(annuler, &QPushButton::clicked, this, [this] {
    // After a paid save, leaving the form is its completion: the board shows the item rented.
    if (_enregistre)
      Q_EMIT termine();
    else
      close();
  });
  // A quantity moves both the end and the totals, whereas the amounts below leave the dates alone.
  // The text set by _loadContratData also passes through here.
  connect(_quantite, &QLineEdit::textChanged, this, [this] {
    _updateDateFin();
    _calculateTotal();
  });
  for (QLineEdit* e : {_caution, _paye})
    connect(e, &QLineEdit::textChanged, this, &ContratForm::_calculateTotal);
  clavier::premierFocus(this, _nom);
  clavier::retour(this);
}

// Fills the form from the stored contract, then locks what identifies the renter. Name, phone,
// address and document number become read-only, so their text can still be selected and copied.
void ContratForm::_loadContratData() {
  const Row& c = *_contrat;
  // An empty type counts as "individu". The click below runs choisirType, which sets _type again
  // together with the pills, so a value other than "societe" ends as "individu". It must come
  // before the pills are disabled, because click() does nothing on a disabled button.
  _type = enTexte::champ(c, "type").isEmpty() ? QStringLiteral("individu") : enTexte::champ(c, "type");
  (_type == QLatin1String("societe") ? _societe : _individu)->click();
  _nom->setText(enTexte::champ(c, "nom_client"));
  _tel->setText(enTexte::champ(c, "tel"));
  _adresse->setText(enTexte::champ(c, "adresse"));
  // findText gives -1 for a value outside the list; max turns it into index 0, the blank entry
  // here and "M." for the civility.
  _piece->setCurrentIndex(std::max(0, _piece->findText(enTexte::champ(c, "piece_identite"))));
  _numeroPiece->setText(enTexte::champ(c, "numero_piece"));
  _civilite->setCurrentIndex(std::max(0, _civilite->findText(enTexte::champ(c, "civilite"))));
  // A missing or unreadable stored start leaves _debut at the moment the form was opened.
  const QDateTime d = cl::lireDate(c.value(QStringLiteral("date_debut")));
  if (d.isValid()) _debut = d;
  // The number is cut to a whole one before it is shown, because cl::quantite reads whole numbers:
  // a stored 3.0 appears as "3", while the text "3.0" would be read back as 1.
  _quantite->setText(
      enTexte::champ(c, "quantite").isEmpty()
          ? QStringLiteral("1")
          : QString::number(qint64(TransportApi::nombre(c.value(QStringLiteral("quantite"))))));
  _caution->setText(enTexte::champ(c, "caution").isEmpty() ? QStringLiteral("0.0")
                                                           : enTexte::champ(c, "caution"));
  // This field holds the new payment alone; what was paid before is taken from the contract and
  // added in _calculateTotal.
  _paye->clear();
  // The renter is the stored one; only the duration and payments change here.
  for (QLineEdit* e : {_nom, _tel, _adresse, _numeroPiece}) e->setReadOnly(true);
  // Combo boxes and buttons have no read-only state, so they are disabled instead.
  for (QWidget* w : {static_cast<QWidget*>(_piece), static_cast<QWidget*>(_civilite),
                     static_cast<QWidget*>(_individu), static_cast<QWidget*>(_societe)})
    w->setEnabled(false);
}

// The guard holds for callers other than the calendar button too, which is already disabled on an
// existing contract.
void ContratForm::setDebut(const QDateTime& debut) {
  if (_contrat) return;
  _debut = debut;
  _updateDateFin();
  _calculateTotal();
}

// Asks for the day, then the hour, and changes the start once both are answered; cancelling either
// leaves it as it was. The day is offered from today up to 365 days ahead.
QCoro::Task<> ContratForm::choisirDebut() {
  QPointer<ContratForm> self(this);
  const QDate aujourdhui = horloge::maintenant().date();
  const auto jour = co_await dialogueDate::choisir(this, QStringLiteral("Date de début"), _debut.date(),
                                                   aujourdhui, aujourdhui.addDays(365));
  // The form may have been destroyed while the dialog was open, so self is tested before the
  // members are used, here and after the second dialog.
  if (!self || !jour) co_return;
  const auto heure = co_await dialogueHeure::choisir(this, QStringLiteral("Heure de début"), _debut.time());
  if (!self || !heure) co_return;
  // The time is rebuilt from hours and minutes, which drops the seconds carried by the opening
  // time.
  setDebut(QDateTime(*jour, QTime(heure->hour(), heure->minute())));
}

// Has to run after each change of _debut or of the quantity, since _fin is kept and not worked out
// on demand. An empty quantity counts as 1, so an end still shows while the user retypes it.
void ContratForm::_updateDateFin() {
  _fin = cl::finPrevue(_debut, enTexte::champ(_item, "type_tarification"), cl::quantite(_quantite->text()));
  _libelleDebut->setText(transportContratForm::date(_debut));
  _libelleFin->setText(transportContratForm::date(_fin));
}

// Works out the amounts from the item's price, the quantity, earlier payments and the one being
// typed; the deposit takes no part. With a price of 50, a quantity of 3, 100 already paid and 20
// typed, the total is 150, the sum paid 120 and the rest 30. An amount that cannot be read counts
// as 0 here so that typing is not interrupted; _saveContrat is where it is refused.
void ContratForm::_calculateTotal() {
  const double deja = _contrat ? TransportApi::nombre(_contrat->value(QStringLiteral("montant_paye"))) : 0;
  _montants = cl::calculer(_item, cl::quantite(_quantite->text()), deja,
                           cl::montantSaisi(_paye->text()).valeur.value_or(0));
  const QString devise = enTexte::champ(_item, "devise");
  _totalPrevu->setText(QStringLiteral("Total prévu: ") +
                       montants::formatMontant(_montants.totalPrevu, devise));
  _reste->setText(QStringLiteral("Reste: ") + montants::formatMontant(_montants.reste, devise));
  // The colour follows whole centimes, so a rounding residue does not show a settled contract in
  // red.
  _reste->setProperty("role", montants::centimes(_montants.reste) > 0 ? "erreur" : "succes");
  // A style sheet is not applied again when a dynamic property changes; taking the style off and
  // on makes the new role visible.
  _reste->style()->unpolish(_reste);
  _reste->style()->polish(_reste);
  if (_deja) _deja->setText(montants::formatFixe(_montants.dejaPaye));
  if (_apres)
    _apres->setText(QStringLiteral("Total payé après ce paiement: ") +
                    montants::formatMontant(_montants.totalApres, devise));
}

// Takes a snapshot of the fields for contratLocation. Amounts that cannot be read fall to 0, so a
// caller that writes the result must have refused them beforehand, as _saveContrat does.
cl::Saisie ContratForm::saisie() const {
  cl::Saisie s;
  s.type = _type;
  s.civilite = _civilite->currentText();
  s.nom = _nom->text();
  s.telephone = _tel->text();
  s.adresse = _adresse->text();
  s.piece = _piece->currentText();
  s.numeroPiece = _numeroPiece->text();
  s.debut = _debut;
  s.quantite = cl::quantite(_quantite->text());
  s.caution = cl::montantSaisi(_caution->text()).valeur.value_or(0);
  s.payeMaintenant = cl::montantSaisi(_paye->text()).valeur.value_or(0);
  return s;
}

// Checks the fields, has an excess payment confirmed, writes, then either hands back to the board
// or shows the receipt. Each early exit before the write leaves the form open with what was typed.
QCoro::Task<> ContratForm::_saveContrat() {
  if (_occupe || _enregistre) co_return;
  // Both marks are updated before the return, so two empty fields are reported together and a
  // corrected one loses its mark.
  _erreurNom->setVisible(_nom->text().isEmpty());
  _erreurQuantite->setVisible(_quantite->text().isEmpty());
  if (_nom->text().isEmpty() || _quantite->text().isEmpty()) co_return;
  const lecteurNombre::MontantSaisi caution = cl::montantSaisi(_caution->text(), QStringLiteral("Caution"));
  const lecteurNombre::MontantSaisi paye =
      cl::montantSaisi(_paye->text(), QStringLiteral("Montant payé maintenant"));
  // Empty amounts pass, as montantSaisi reads them as zero. When both are wrong, the deposit's
  // reason is the one shown.
  if (!caution || !paye) {
    et::message(this,
                lecteurNombre::refusAvecRaison(QStringLiteral("Montant invalide"),
                                               !caution ? caution.refus : paye.refus),
                et::Ton::Refus);
    co_return;
  }
  QPointer<ContratForm> self(this);
  // More than the contract still expects is recorded once the excess is named and confirmed.
  {
    const cl::Saisie s = saisie();
    // The new payment is given as 0 because the planned total is all that is used from this
    // calculation. The limit is that total less what was paid: with 150 planned and 100 paid it is
    // 50, so a payment of 60 is 10 too much and needs a yes. The plain difference is taken rather
    // than m.reste, which stops at zero.
    const double deja = _contrat ? lecteurNombre::champ(*_contrat, "montant_paye") : 0;
    const cl::Montants m = cl::calculer(_item, s.quantite, deja, 0);
    const QString devise = enTexte::champ(_item, "devise");
    // Held while the question is open, so a second save or a closing started meanwhile returns at
    // once. It is released on a no, which makes the form usable again.
    _occupe = true;
    const bool oui = co_await confirmationExces::accepter(
        this,
        reglementDu::verifier(*paye, montants::arrondi(m.totalPrevu - deja), devise,
                              reglementDu::Exces::aConfirmer),
        devise);
    if (!self) co_return;
    _occupe = false;
    if (!oui) co_return;
  }
  _occupe = true;
  _enregistrer->setEnabled(false);
  // One clock reading serves the contract, the sale and the receipt, so their numbers and dates
  // agree. The fields are read again here, after the confirmation.
  const cl::Enregistrement e = cl::construire(_item, _contrat, saisie(), _idm, _idSuc, horloge::maintenant());
  try {
    co_await cl::enregistrer(preferencesTransport::enLigne(), e, _item, _contrat, _idm);
  } catch (const std::exception& ex) {
    // The flag and the button are restored so that the user can try again with the same entries.
    // If the form is gone there is nothing to restore, and the error ends here without a message.
    if (self) {
      _occupe = false;
      _enregistrer->setEnabled(true);
      et::message(this, QStringLiteral("Erreur: ") + texteErreur(ex), et::Ton::Echec);
    }
    co_return;
  }
  if (!self) co_return;
  _occupe = false;
  // There is a sale only when something was paid now. Without one there is no receipt to show, so
  // the board takes over at once.
  if (!e.vente) {
    _enregistrer->setEnabled(true);
    Q_EMIT termine();
    co_return;
  }
  // From here the save button stays disabled and the cancel button emits termine instead of
  // closing, so the board learns of the new state.
  _enregistre = true;
  // The receipt comes over the form, which shows again once it is left.
  QWidget* recu = Pages::creer(QStringLiteral("ImpressionLocation"), e.recu);
  Navigateur* nav = Navigateur::de(this);
  // Without a navigator nobody takes the receipt page over, so it is deleted here; the form stays
  // on screen and can be left with the cancel button.
  if (!nav) {
    delete recu;
    co_return;
  }
  // Hidden and not closed, as closing would delete the form that has to come back. Once hidden,
  // the modal dialog also stops blocking input to the receipt.
  hide();
  // The receipt is seen clear; the veil comes back with the form.
  if (_voile) _voile->hide();
  nav->push(recu);
  // The handler has to cut its own connection, whose handle exists only after connect returns; the
  // shared pointer lets the lambda see it then. Without the cut, each later page change would show
  // the form again. With this as context object, the connection also ends if the form is
  // destroyed.
  auto lien = std::make_shared<QMetaObject::Connection>();
  *lien = connect(nav, &Navigateur::pageChangee, this, [this, recu, lien](QWidget* page) {
    if (page == recu) return;
    QObject::disconnect(*lien);
    if (_voile) _voile->show();
    show();
  });
}

// Closes the contract after a yes; on a new rental, or while a save is under way, it does nothing.
// The sheet does not close itself: termine leaves that to the board.
QCoro::Task<> ContratForm::_cloturerContrat(std::optional<bool> confirme) {
  if (!_contrat || _occupe) co_return;
  QPointer<ContratForm> self(this);
  if (!confirme)
    confirme = co_await et::confirmer(this, QStringLiteral("Confirmation"),
                                      QStringLiteral("Voulez-vous vraiment clôturer ce contrat ?"),
                                      QStringLiteral("Annuler"), QStringLiteral("Clôturer"));
  if (!self || !*confirme) co_return;
  _occupe = true;
  try {
    co_await cl::cloturer(preferencesTransport::enLigne(), *_contrat, _item, horloge::maintenant());
  } catch (const std::exception& ex) {
    // The contract stays open in the form after a failure, and releasing _occupe allows another
    // attempt.
    if (self) {
      _occupe = false;
      Avis::erreur(QStringLiteral("Erreur lors de la clôture: ") + texteErreur(ex));
    }
    co_return;
  }
  if (!self) co_return;
  _occupe = false;
  Avis::succes(QStringLiteral("Clôturée avec succès"));
  Q_EMIT termine();
}

void ContratForm::ouvrir() {
  if (QWidget* w = parentWidget()) {
    // The sheet is centred, rests on the window's bottom edge and is at most 720 wide. In a window
    // of 1000 by 800 it measures 720 by 720 and starts at 140, 80.
    const int h = w->height() * 90 / 100;
    const int l = std::min(w->width(), 720);
    setGeometry(QRect(w->mapToGlobal(QPoint((w->width() - l) / 2, w->height() - h)), QSize(l, h)));
  }
  // The veil must be laid before the search below can find it. Several sheets may each have one,
  // so the last in child order is kept, for _saveContrat to hide while the receipt is seen.
  poserVoile(this);
  if (QWidget* w = parentWidget()) {
    const QList<QWidget*> voiles =
        w->window()->findChildren<QWidget*>(QStringLiteral("voile"), Qt::FindDirectChildrenOnly);
    if (!voiles.isEmpty()) _voile = voiles.last();
  }
  // open() returns at once, so the outcome comes through termine and not through a return value.
  open();
}

// Dragged by its top edge between half and 95 % of the window's height.
void ContratForm::mousePressEvent(QMouseEvent* e) {
  // A press in the top 24 pixels starts a drag; elsewhere -1 makes the moves that follow ordinary
  // ones, and also ends an earlier drag.
  _saisieY = e->position().y() < 24 ? int(e->globalPosition().y()) : -1;
  QDialog::mousePressEvent(e);
}

void ContratForm::mouseMoveEvent(QMouseEvent* e) {
  QWidget* w = parentWidget();
  if (_saisieY < 0 || !w) return QDialog::mouseMoveEvent(e);
  // The bottom edge stays on the window's and only the top follows the pointer, so dragging
  // changes the height. With a window 800 high whose bottom is at 800, the top is held between 40
  // and 400, giving heights from 760 down to 400.
  const int bas = w->mapToGlobal(QPoint(0, w->height())).y();
  const int haut =
      std::clamp(int(e->globalPosition().y()), bas - w->height() * 95 / 100, bas - w->height() / 2);
  setGeometry(QRect(QPoint(geometry().left(), haut), QSize(width(), bas - haut)));
}
