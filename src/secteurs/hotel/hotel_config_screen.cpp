/*
 * Edits the hotel's settings (night rule, cut-off time, default currency) and its rate grid. _load
 * runs _lire, which reads the settings and then the rates; _montrer copies them into the members
 * and _afficher brings the widgets in line. Edits of the settings change only the members until
 * _saveConfig writes them, while a rate is written as soon as its sheet or its deletion is
 * confirmed. Each write is followed by a new load if the screen still exists, so the members end
 * up holding what is stored. Coroutines guard the screen with a QPointer across their waits.
 */
#include "secteurs/hotel/hotel_config_screen.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "core/devises_entreprise.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/lecteur_nombre.h"
#include "core/libelles_codes.h"
#include "core/montants.h"
#include "core/taches.h"
#include "secteurs/hotel/elements_hotel.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "ui/avis.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/surface.h"
#include "ui/voile.h"

// Hour and minute are read apart, each with its own fallback. "25:7" gives 23:07, "14:xx" gives
// 14:00, and an empty text gives 10:00, because splitting it yields one empty part that is no
// number.
QTime HotelConfigScreen::heureInitiale(const QString& texte) {
  const QStringList p = texte.split(QLatin1Char(':'));
  bool ok = false;
  int h = p.value(0).trimmed().toInt(&ok);
  if (!ok) h = 10;
  // Without a minute part ok still holds the result of the hour, which does no harm: the minute is
  // 0 on both paths.
  int m = p.size() > 1 ? p.at(1).trimmed().toInt(&ok) : 0;
  if (!ok) m = 0;
  return QTime(std::clamp(h, 0, 23), std::clamp(m, 0, 59));
}

HotelConfigScreen::HotelConfigScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("HotelConfigScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  racine->addWidget(barreTitre(this, QStringLiteral("Configuration & tarifs")));

  auto* defile = defilement::zone(nullptr);
  auto* contenu = surface::fond(nullptr, "transparent");
  auto* l = disposition::colonne(contenu, {16, 16, 16, 90}, 10);
  defile->setWidget(contenu);

  l->addWidget(libelle::enveloppe(QStringLiteral("Définition de la nuitée"), contenu, "sous-titre"));
  // Groups the radio buttons so that checking one unchecks the other; _afficher lifts this rule
  // for a moment.
  _groupeNuitee = new QButtonGroup(this);
  // Builds one rule with its help text and returns the button. The outer lambda captures by
  // reference and is called only inside this constructor; the click handler outlives it and
  // therefore takes valeur by value.
  const auto choix = [&](const QString& nom, const QString& titre, const QString& aide,
                         const QString& valeur) {
    auto* r = new QRadioButton(titre, contenu);
    r->setObjectName(nom);
    r->setProperty("valeur", valeur);
    _groupeNuitee->addButton(r);
    l->addWidget(r);
    auto* a = libelle::enveloppe(aide, contenu, "petit");
    a->setContentsMargins(26, 0, 0, 4);
    l->addWidget(a);
    // clicked comes from the user and not from setChecked, so _afficher can set the buttons
    // without changing _nuiteeType. The handler reads _zoneCoupure when it runs, which is why that
    // widget may be created after the buttons.
    connect(r, &QRadioButton::clicked, this, [this, valeur] {
      _nuiteeType = valeur;
      _zoneCoupure->setVisible(_nuiteeType == QLatin1String("cutoff"));
    });
    return r;
  };
  _choix24h =
      choix(QStringLiteral("choix24h"), QStringLiteral("24 heures"),
            QStringLiteral("Chaque tranche de 24 h depuis l'entrée = 1 nuit."), QStringLiteral("24h"));
  _choixCoupure = choix(QStringLiteral("choixCoupure"), QStringLiteral("Heure de coupure fixe"),
                        QStringLiteral("Départ après l'heure de coupure = nuit supplémentaire."),
                        QStringLiteral("cutoff"));

  // Holds everything about the cut-off time, so that one setVisible call hides it when the rule is
  // not "cutoff". The time itself stays in _cutoff and is saved under either rule.
  _zoneCoupure = new QWidget(contenu);
  _zoneCoupure->setObjectName(QStringLiteral("zoneCoupure"));
  auto* lc = disposition::colonne(_zoneCoupure, {});
  _champCoupure = new QPushButton(_zoneCoupure);
  _champCoupure->setObjectName(QStringLiteral("champHeureCoupure"));
  _champCoupure->setProperty("role", "secondaire");
  connect(_champCoupure, &QPushButton::clicked, this,
          [this] { lancerTache(_choisirHeureCoupure(), QStringLiteral("Heure de coupure")); });
  lc->addWidget(elementsHotel::avecLibelle(QStringLiteral("Heure de coupure"), _champCoupure, _zoneCoupure));
  lc->addWidget(libelle::enveloppe(QStringLiteral("Départ après cette heure = nuit supplémentaire"),
                                   _zoneCoupure, "petit"));
  l->addWidget(_zoneCoupure);

  auto* rangeeDevise = new QHBoxLayout;
  rangeeDevise->addWidget(libelle::enveloppe(QStringLiteral("Devise par défaut : "), contenu));
  _choixDevise = new QComboBox(contenu);
  _choixDevise->setObjectName(QStringLiteral("choixDevise"));
  _choixDevise->addItems(devisesEntreprise::toutes());
  // activated is emitted for a user's choice only. The setCurrentText in _afficher may thus show a
  // substitute currency without overwriting _devise.
  connect(_choixDevise, &QComboBox::activated, this, [this] { _devise = _choixDevise->currentText(); });
  rangeeDevise->addWidget(_choixDevise);
  rangeeDevise->addStretch();
  l->addLayout(rangeeDevise);

  auto* enregistrer = bouton::simple(QStringLiteral("Enregistrer la configuration"), contenu, "primaire",
                                     QStringLiteral("boutonEnregistrerConfig"), 44);
  connect(enregistrer, &QPushButton::clicked, this,
          [this] { lancerTache(_saveConfig(), QStringLiteral("Configuration hôtel")); });
  l->addWidget(enregistrer);

  auto* entete = disposition::ligne(nullptr, {0, 14, 0, 0});
  entete->addWidget(libelle::enveloppe(QStringLiteral("Grille tarifaire"), contenu, "sous-titre"), 1);
  _nombreTarifs = libelle::enveloppe({}, contenu, "discret");
  _nombreTarifs->setObjectName(QStringLiteral("nombreTarifs"));
  entete->addWidget(_nombreTarifs);
  l->addLayout(entete);
  _aucunTarif = libelle::enveloppe(QStringLiteral("Aucun tarif. Touchez « Tarif »."), contenu, "discret");
  _aucunTarif->setObjectName(QStringLiteral("texteAucunTarif"));
  l->addWidget(_aucunTarif);
  // Filled by _afficherTarifs alone. It has its own layout so that emptying it leaves the rest of
  // the page in place.
  _listeTarifs = disposition::colonne(8);
  l->addLayout(_listeTarifs);
  l->addStretch();

  // Wraps the scrolling page for loading and failure; its retry signal starts the same _load as
  // the opening does. It must exist before the first load.
  _pile = new elementsHotel::PileChargement(defile, this);
  connect(_pile, &elementsHotel::PileChargement::reessayer, this,
          [this] { lancerTache(_load(), QStringLiteral("Configuration hôtel")); });
  racine->addWidget(_pile, 1);

  // Child of the screen and in no layout, so it floats over the scrolling page; resizeEvent has to
  // position it. The empty row passed on a click is what makes _editerTarif start a new rate.
  _ajouterTarif = elementsHotel::boutonFlottant(this, QStringLiteral("Tarif"), QStringLiteral("boutonTarif"));
  connect(_ajouterTarif, &QPushButton::clicked, this,
          [this] { lancerTache(_editerTarif({}), QStringLiteral("Tarif")); });
  clavier::retour(this);
  clavier::premierFocus(this, _choix24h);
  // Puts the members' initial values into the widgets, so the page is consistent before the first
  // answer arrives. All the widgets it touches have been created by now.
  _afficher();
  lancerTache(_load(), QStringLiteral("Configuration hôtel"));
}

void HotelConfigScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // No layout manages the floating button, so it is placed again at every new size.
  elementsHotel::placer(_ajouterTarif, this);
}

// Reads one after the other and returns both together, so _montrer never has to draw new settings
// beside old rates. If the screen goes away after the first read, the result comes back with an
// empty rate list.
QCoro::Task<HotelConfigScreen::Lecture> HotelConfigScreen::_lire() {
  QPointer<HotelConfigScreen> self(this);
  Lecture l;
  l.config = co_await _service.getConfig();
  // The service is the screen's: once the screen is gone, no further read may start on it.
  if (self) l.tarifs = co_await _service.getTarifs();
  co_return l;
}

// _loading is lowered in two places: _montrer does it when the data is there, and the test below
// does it on failure, when _montrer has not run.
QCoro::Task<> HotelConfigScreen::_load() {
  _loading = true;
  const auto issue = co_await _pile->charger(_lire(), this, &HotelConfigScreen::_montrer);
  if (issue == elementsHotel::PileChargement::Issue::echec) _loading = false;
}

// Puts the loaded values over the members, including choices not yet saved. Missing settings fall
// back to "24h", "10:00" and the firm's currency. The members are complete before _afficher reads
// them.
void HotelConfigScreen::_montrer(Lecture l) {
  _config = std::move(l.config);
  _nuiteeType = enTexte::champOu(_config, "nuitee_type", QStringLiteral("24h"));
  _cutoff = enTexte::champOu(_config, "heure_cutoff", QStringLiteral("10:00"));
  _devise = enTexte::champOu(_config, "devise_defaut", devisesEntreprise::deFirme());
  _tarifs = std::move(l.tarifs);
  _loading = false;
  _afficher();
}

void HotelConfigScreen::_afficher() {
  // A stored rule that is neither leaves both unchecked.
  _groupeNuitee->setExclusive(false);
  // An exclusive group refuses to uncheck its checked button, hence the switch off around these
  // two lines. With "cutoff" checked and "24h" loaded, the first call checks one and the second
  // unchecks the other.
  _choix24h->setChecked(_nuiteeType == QLatin1String("24h"));
  _choixCoupure->setChecked(_nuiteeType == QLatin1String("cutoff"));
  _groupeNuitee->setExclusive(true);
  _zoneCoupure->setVisible(_nuiteeType == QLatin1String("cutoff"));
  _champCoupure->setText(_cutoff.isEmpty() ? QStringLiteral("10:00") : _cutoff);
  // A stored currency that is not in the list is shown as the firm's, but _devise keeps it. Saving
  // without touching the box therefore writes the stored currency back.
  _choixDevise->setCurrentText(devisesEntreprise::toutes().contains(_devise) ? _devise
                                                                             : devisesEntreprise::deFirme());
  _afficherTarifs();
}

void HotelConfigScreen::_afficherTarifs() {
  // Clears the former cards before the new ones are added, since this runs again after every load.
  elementsHotel::vider(_listeTarifs);
  _nombreTarifs->setText(QString::number(_tarifs.size()) + QStringLiteral(" tarif(s)"));
  _aucunTarif->setVisible(_tarifs.isEmpty());
  for (const Row& t : _tarifs) {
    auto* carte = carte::cadre(nullptr, QStringLiteral("carteTarif"));
    auto* l = disposition::ligne(carte, {12, 8, 8, 8});
    auto* icone = libelle::enveloppe(QStringLiteral("🏷"), carte, "accent");
    icone->setFixedWidth(28);
    l->addWidget(icone);
    auto* textes = new QVBoxLayout;
    auto* titre = libelle::enveloppe(enTexte::champ(t, "libelle"), carte);
    titre->setObjectName(QStringLiteral("titreTarif"));
    police::gras(titre);
    QString sous = libellesCodes::libelleCode(enTexte::champ(t, "mode")) + QStringLiteral(" · ") +
                   montants::formatMontant(hotelCalculs::nombre(t.value(QStringLiteral("prix"))),
                                           enTexte::champ(t, "devise"));
    // The room type is optional, so its separator is added only along with it.
    if (const QString type = enTexte::champ(t, "type_chambre"); !type.isEmpty())
      sous += QStringLiteral(" · ") + type;
    auto* s = libelle::enveloppe(sous, carte, "discret");
    s->setObjectName(QStringLiteral("sousTitreTarif"));
    textes->addWidget(titre);
    textes->addWidget(s);
    l->addLayout(textes, 1);
    // Each handler carries a copy of its rate, so it does not depend on _tarifs, which the next
    // load replaces while the sheet or the question may still be open.
    elementsHotel::ajouterActions(
        l, carte, [this, t] { lancerTache(_editerTarif(t), QStringLiteral("Tarif")); },
        [this, t] { lancerTache(_supprimerTarif(t), QStringLiteral("Tarif")); });
    _listeTarifs->addWidget(carte);
  }
}

// Lets the user pick the cut-off time in a small dialog. An accepted time goes to _cutoff and onto
// the button but is not stored: that takes _saveConfig, and a reload before it brings back the
// stored time.
QCoro::Task<> HotelConfigScreen::_choisirHeureCoupure() {
  QPointer<HotelConfigScreen> self(this);
  // Guarded because the dialog is a child of the window, which can be destroyed during the wait
  // below.
  QPointer<QDialog> d = new QDialog(window());
  d->setObjectName(QStringLiteral("selecteurHeure"));
  d->setWindowTitle(QStringLiteral("Heure de coupure"));
  auto* l = new QVBoxLayout(d.data());
  auto* heure = new QTimeEdit(heureInitiale(_cutoff), d);
  heure->setObjectName(QStringLiteral("heureChoisie"));
  heure->setDisplayFormat(formatsDate::kHeure);
  l->addWidget(heure);
  auto* rangee = new QHBoxLayout;
  rangee->addStretch();
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("boutonAnnuler"));
  auto* ok = bouton::simple(QStringLiteral("OK"), d, "primaire", QStringLiteral("boutonOk"));
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  rangee->addWidget(annuler);
  rangee->addWidget(ok);
  l->addLayout(rangee);
  clavier::actionPrincipale(d, ok);
  clavier::premierFocus(d, heure);
  poserVoile(d);
  d->open();
  const bool accepte = co_await dialogueDate::attendreOuvert(d) == QDialog::Accepted;
  // deleteLater only queues the deletion for the event loop. With no wait between here and the
  // last line, the time field can still be read.
  if (d) d->deleteLater();
  if (!accepte || !self) co_return;
  // Written in the format the field displays, which gives the text that heureInitiale reads back
  // the next time.
  _cutoff = heure->time().toString(formatsDate::kHeure);
  _champCoupure->setText(_cutoff);
}

// Sends the whole settings row. The identifier and the invoice header and footer have no field on
// this screen, so they are carried over unchanged from the row last loaded.
QCoro::Task<> HotelConfigScreen::_saveConfig() {
  QPointer<HotelConfigScreen> self(this);
  const Row valeurs{{QStringLiteral("iu"), enTexte::champ(_config, "iu")},
                    {QStringLiteral("nuitee_type"), _nuiteeType},
                    {QStringLiteral("heure_cutoff"), _cutoff.trimmed()},
                    {QStringLiteral("devise_defaut"), _devise.trimmed()},
                    {QStringLiteral("entete_facture"), enTexte::champ(_config, "entete_facture")},
                    {QStringLiteral("pied_facture"), enTexte::champ(_config, "pied_facture")}};
  // The result decides only about the success notice. The reload follows a failed write too, so
  // after it the screen shows the stored settings and not the choices that were not written.
  const bool ok = co_await elementsHotel::ecrire(this, _service.saveConfig(valeurs));
  if (!self) co_return;
  if (ok) Avis::succes(QStringLiteral("Configuration enregistrée."), 4000, window());
  co_await _load();
}

// One sheet for both uses: an empty row means a new rate, a filled one an edit. Fields are
// prefilled from the row, the button checks them, and the write and reload follow once the sheet
// is accepted.
QCoro::Task<> HotelConfigScreen::_editerTarif(Row tarif) {
  QPointer<HotelConfigScreen> self(this);
  const bool nouveau = tarif.isEmpty();
  QVBoxLayout* l = nullptr;
  QPointer<QDialog> d = elementsHotel::feuille(
      this, QStringLiteral("feuilleTarif"),
      nouveau ? QStringLiteral("Nouveau tarif") : QStringLiteral("Modifier le tarif"), &l);
  auto* libelle = new QLineEdit(enTexte::champ(tarif, "libelle"), d);
  libelle->setObjectName(QStringLiteral("champLibelle"));
  l->addWidget(elementsHotel::avecLibelle(QStringLiteral("Libellé * (ex. Chambre standard)"), libelle, d));
  auto* mode = new QComboBox(d);
  mode->setObjectName(QStringLiteral("choixMode"));
  // The label is what is shown and the code is kept as item data, so saving reads the code and
  // does not depend on the wording.
  for (const QString& code : {QStringLiteral("heure"), QStringLiteral("nuitee"),
                              QStringLiteral("demi_journee"), QStringLiteral("mois")})
    mode->addItem(libellesCodes::libelleCode(code), code);
  const QString modeActuel = enTexte::champ(tarif, "mode");
  // A rate whose mode is not among the four gets an entry of its own. Without it findData would
  // give -1, the box would show nothing, and saving would replace the mode by an empty text.
  if (!modeActuel.isEmpty() && mode->findData(modeActuel) < 0)
    mode->addItem(libellesCodes::libelleCode(modeActuel), modeActuel);
  mode->setCurrentIndex(mode->findData(modeActuel.isEmpty() ? QStringLiteral("nuitee") : modeActuel));
  l->addWidget(elementsHotel::avecLibelle(QStringLiteral("Mode"), mode, d));
  auto* rangee = new QHBoxLayout;
  // A missing price leaves the field empty, so it has to be typed; turned into 0 it would look
  // like a price that had been set.
  const QVariant prixStocke = tarif.value(QStringLiteral("prix"));
  auto* prix = new QLineEdit(
      prixStocke.isNull() ? QString() : montants::formatFr(hotelCalculs::nombre(prixStocke)), d);
  prix->setObjectName(QStringLiteral("champPrix"));
  prix->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  auto* devise = new QComboBox(d);
  devise->setObjectName(QStringLiteral("choixDeviseTarif"));
  devise->addItems(devisesEntreprise::toutes());
  // The starting currency is what is saved unless another is picked, even when it is none of the three.
  auto deviseChoisie = std::make_shared<QString>(nouveau ? _devise : enTexte::champ(tarif, "devise"));
  devise->setCurrentText(devisesEntreprise::toutes().contains(*deviseChoisie) ? *deviseChoisie
                                                                              : devisesEntreprise::deFirme());
  // Only a user's choice changes deviseChoisie, so showing the firm's currency in place of an
  // unlisted one does not alter what is saved. The shared pointer is held by both the handler and
  // this coroutine.
  connect(devise, &QComboBox::activated, d,
          [devise, deviseChoisie] { *deviseChoisie = devise->currentText(); });
  rangee->addWidget(elementsHotel::avecLibelle(QStringLiteral("Prix *"), prix, d), 2);
  rangee->addWidget(elementsHotel::avecLibelle(QStringLiteral("Devise"), devise, d), 1);
  l->addLayout(rangee);
  auto* type = new QLineEdit(enTexte::champ(tarif, "type_chambre"), d);
  type->setObjectName(QStringLiteral("champTypeChambre"));
  l->addWidget(elementsHotel::avecLibelle(QStringLiteral("Type de chambre concerné (facultatif)"), type, d));
  auto* enregistrer =
      bouton::simple(QStringLiteral("Enregistrer"), d, "primaire", QStringLiteral("boutonEnregistrer"), 44);
  l->addWidget(enregistrer);
  // Carries the amount read by the click handler to the code after the wait, so the price text is
  // interpreted once only.
  auto montant = std::make_shared<double>(0);
  // An empty label leaves the sheet open with no message. The amount is stored just before accept,
  // so an accepted sheet always has a price that was read.
  connect(enregistrer, &QPushButton::clicked, d, [d, libelle, prix, montant] {
    if (libelle->text().trimmed().isEmpty()) return;
    // The price is required, as its label says; text that is no price is refused, never saved as 0.
    const auto lu = erreurChamp::lireMontant(prix, QStringLiteral("Prix"), lecteurNombre::ReglesMontant{});
    if (!lu) return;
    *montant = *lu;
    d->accept();
  });
  clavier::actionPrincipale(d, enregistrer);
  clavier::premierFocus(d, libelle);
  elementsHotel::ouvrir(d, this);
  const bool accepte = co_await dialogueDate::attendreOuvert(d) == QDialog::Accepted;
  if (d) d->deleteLater();
  if (!accepte || !self) co_return;
  // The fields are still alive: the sheet is only queued for deletion and nothing is awaited
  // before this row is built. For a new rate the identifier is an empty text.
  const Row valeurs{{QStringLiteral("iu"), enTexte::champ(tarif, "iu")},
                    {QStringLiteral("libelle"), libelle->text().trimmed()},
                    {QStringLiteral("mode"), mode->currentData().toString()},
                    {QStringLiteral("prix"), *montant},
                    {QStringLiteral("devise"), *deviseChoisie},
                    {QStringLiteral("type_chambre"), type->text().trimmed()}};
  co_await elementsHotel::ecrire(this, _service.saveTarif(valeurs));
  if (self) co_await _load();
}

// Asks first, naming the rate in the question, and does nothing on refusal. The row is taken by
// value, so it remains valid in the coroutine even when the card that started it is gone.
QCoro::Task<> HotelConfigScreen::_supprimerTarif(Row tarif) {
  QPointer<HotelConfigScreen> self(this);
  const QString question =
      QStringLiteral("Supprimer le tarif « ") + enTexte::champ(tarif, "libelle") + QStringLiteral(" » ?");
  const bool oui = co_await elementsHotel::confirmerSuppression(this, question);
  // Tested before _service is used, since the service is a member of the screen and goes with it.
  if (!oui || !self) co_return;
  const QString iu = enTexte::champ(tarif, "iu");
  co_await elementsHotel::ecrire(this, _service.deleteTarif(iu));
  if (self) co_await _load();
}
