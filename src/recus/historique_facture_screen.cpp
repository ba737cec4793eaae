#include "recus/historique_facture_screen.h"

#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "auth/admin_guard.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/taches.h"
#include "recus/elements_historique.h"
#include "recus/pile_historique.h"
#include "ui/barre_attente.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/choix_succursale.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"

namespace hf = historiqueFactures;
namespace eh = elementsHistorique;
namespace ph = pileHistorique;

namespace {

QString dateCarte(const QString& stockee) {
  const QDate d = hf::lireDate(stockee);
  return d.isValid() ? d.toString(formatsDate::kJourStocke) : stockee;
}
}  // namespace

HistoriqueFactureScreen::HistoriqueFactureScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("HistoriqueFactureScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  QFrame* barre = eh::barre(this, QStringLiteral("Factures"), &_sousTitre);
  auto* ligneBarre = static_cast<QHBoxLayout*>(barre->layout());
  _boutonSuccursale = eh::bouton(QStringLiteral("⌂"), QStringLiteral("Choisir une succursale"),
                                 QStringLiteral("choisirSuccursale"), barre);
  auto* periode = eh::bouton(QStringLiteral("📅"), QStringLiteral("Sélectionner la période"),
                             QStringLiteral("choisirPeriode"), barre);
  ligneBarre->addWidget(_boutonSuccursale);
  ligneBarre->addWidget(periode);
  ligneBarre->addWidget(new ImageTheme(QStringLiteral("assets/images/logomeruva.png"), QSize(40, 35), barre));
  racine->addWidget(barre);
  connect(barre->findChild<QToolButton*>(QStringLiteral("retour")), &QToolButton::clicked, this, [this] {
    if (auto* nav = Navigateur::de(this)) nav->back();
  });
  connect(_boutonSuccursale, &QToolButton::clicked, this,
          [this] { lancerTache(_chooseSuccursale(), QStringLiteral("Factures: succursale")); });
  connect(periode, &QToolButton::clicked, this,
          [this] { lancerTache(choisirPlageDates(), QStringLiteral("Factures: période")); });

  auto* corps = disposition::colonne(nullptr, {12, 10, 12, 0}, 8);
  _recherche = saisie::champ(this, QStringLiteral("recherche"),
                             QStringLiteral("Rechercher par numéro, client ou date"));
  _recherche->setClearButtonEnabled(true);
  connect(_recherche, &QLineEdit::textChanged, this, &HistoriqueFactureScreen::filtrerBons);
  corps->addWidget(_recherche);
  _periode = new QPushButton(this);
  _periode->setObjectName(QStringLiteral("barrePeriode"));
  _periode->setProperty("role", "secondaire");
  connect(_periode, &QPushButton::clicked, this,
          [this] { lancerTache(choisirPlageDates(), QStringLiteral("Factures: période")); });
  corps->addWidget(_periode);
  auto* lignePuces = new QHBoxLayout;
  const QStringList libellesPuces = {QStringLiteral("Aujourd'hui"), QStringLiteral("Cette semaine"),
                                     QStringLiteral("Ce mois"), QStringLiteral("Cette année")};
  _puces = ph::puces(this, lignePuces, libellesPuces, [this](const QString& cle) {
    lancerTache(appliquerPeriodeRapide(cle), QStringLiteral("Factures: plage"));
  });
  lignePuces->addStretch(1);
  corps->addLayout(lignePuces);
  _barre = barreAttente::creer(this, QStringLiteral("progression"), 4);
  corps->addWidget(_barre);

  _pile = new QStackedWidget(this);
  ph::ajouterAttente(_pile);
  auto* vide = new QWidget(_pile);
  auto* lv = new QVBoxLayout(vide);
  lv->addStretch();
  auto* icone = libelle::simple(QStringLiteral("🧾"), vide, "titre");
  icone->setAlignment(Qt::AlignCenter);
  lv->addWidget(icone);
  auto* texteVide = libelle::simple(QStringLiteral("Aucune facture trouvée"), vide, "discret");
  texteVide->setObjectName(QStringLiteral("vide"));
  texteVide->setAlignment(Qt::AlignCenter);
  lv->addWidget(texteVide);
  lv->addStretch();
  _pile->addWidget(vide);
  ph::ajouterListe(_pile, &_cartes, &_plus);
  connect(_plus, &QPushButton::clicked, this, &HistoriqueFactureScreen::ajouterCartes);
  corps->addWidget(_pile, 1);
  racine->addLayout(corps, 1);

  // The desktop's pull-down: F5 reloads the period.
  auto* recharger = new QShortcut(QKeySequence::Refresh, this);
  connect(recharger, &QShortcut::activated, this,
          [this] { lancerTache(_reload(), QStringLiteral("Factures: rechargement")); });
  clavier::premierFocus(this, _recherche);
  clavier::retour(this);
  majEntete();
  majListe();
  lancerTache(_init(), QStringLiteral("Historique des factures"));
  suiviReception::suivre(this, {QStringLiteral("ventes")}, [this] { return _reload(); });
}

HistoriqueFactureScreen::~HistoriqueFactureScreen() = default;

QString HistoriqueFactureScreen::idmCourant() const {
  return _idm.isEmpty() ? preference::texte("idm") : _idm;
}

QCoro::Task<> HistoriqueFactureScreen::_init() {
  _role = preference::texte("role");
  _idm = preference::texte("idm");
  _internetOnly = preference::texte("internet_only", QStringLiteral("non"));
  _idSuc = preference::texte("idsuc");
  _nomSuc = preference::nomSuccursale();
  _peutRedater = _role == QLatin1String("Admin") || preference::estOui("modifier_date");
  majEntete();
  const QDate aujourdhui = horloge::maintenant().date();
  co_await chargerBonsSurPeriode(aujourdhui, aujourdhui);
}

QCoro::Task<> HistoriqueFactureScreen::chargerBonsSurPeriode(QDate debut, QDate fin) {
  QPointer<HistoriqueFactureScreen> self(this);
  const int generation = ++_generation;
  _chargement = true;
  majListe();
  const QString idm = idmCourant();
  const QString devise = preference::texte("devise", QStringLiteral("USD"));
  try {
    Rows source;
    if (_internetOnly == QLatin1String("oui")) {
      source = co_await hf::sourceEnLigne(idm, _idSuc, debut, fin);
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      if (!self || generation != _generation) co_return;
      source =
          hf::sourceLocale(*db, devise.isEmpty() ? QStringLiteral("USD") : devise, idm, _idSuc, debut, fin);
    }
    if (!self || generation != _generation) co_return;
    _entrees = hf::grouper(source, devise.isEmpty() ? QStringLiteral("USD") : devise);
    _affichees = _entrees;
  } catch (const std::exception& e) {
    if (!self || generation != _generation) co_return;
    message(QStringLiteral("Erreur lors du chargement des factures : ") + texteErreur(e), true);
  }
  _chargement = false;
  majListe();
}

QCoro::Task<> HistoriqueFactureScreen::_reload() {
  if (!_debut.isValid() || !_fin.isValid()) {
    const QDate aujourdhui = horloge::maintenant().date();
    co_await chargerBonsSurPeriode(aujourdhui, aujourdhui);
  } else {
    co_await chargerBonsSurPeriode(_debut, _fin);
  }
}

QCoro::Task<> HistoriqueFactureScreen::appliquerPeriodeRapide(QString cle) {
  const QDate aujourdhui = horloge::maintenant().date();
  if (cle == QLatin1String("today")) {
    _debut = _fin = QDate();
  } else {
    if (cle == QLatin1String("week"))
      _debut = aujourdhui.addDays(1 - aujourdhui.dayOfWeek());
    else if (cle == QLatin1String("month"))
      _debut = QDate(aujourdhui.year(), aujourdhui.month(), 1);
    else
      _debut = QDate(aujourdhui.year(), 1, 1);
    _fin = aujourdhui;
  }
  _rapide = cle;
  majEntete();
  co_await _reload();
}

QString HistoriqueFactureScreen::texteIntervalle() const { return hf::textePeriode(_debut, _fin); }

QCoro::Task<> HistoriqueFactureScreen::choisirPlageDates() {
  QPointer<HistoriqueFactureScreen> self(this);
  const QDate aujourdhui = horloge::maintenant().date();
  const bool defini = _debut.isValid() && _fin.isValid();
  const auto choix = co_await eh::choisirPeriode(this, defini ? _debut : aujourdhui,
                                                 defini ? _fin : aujourdhui, QDate(2000, 1, 1), aujourdhui);
  if (!self || !choix) co_return;
  _debut = choix->first;
  _fin = choix->second;
  _rapide = QStringLiteral("custom");
  majEntete();
  co_await _reload();
}

QCoro::Task<> HistoriqueFactureScreen::_chooseSuccursale() {
  QPointer<HistoriqueFactureScreen> self(this);
  const auto choix = co_await montrerChoixSuccursale(this, &DatabaseService::instance(), idmCourant(),
                                                     _internetOnly == QLatin1String("oui"));
  if (!self || !choix) co_return;
  _idSuc = choix->id;
  _nomSuc = choix->nom;
  majEntete();
  co_await _reload();
}

void HistoriqueFactureScreen::filtrerBons() {
  _affichees = hf::filtrer(_entrees, _recherche->text());
  majListe();
}

void HistoriqueFactureScreen::majEntete() {
  const bool admin = _role == QLatin1String("Admin");
  _boutonSuccursale->setVisible(admin);
  _sousTitre->setVisible(admin);
  _sousTitre->setText(_nomSuc.isEmpty() || _idSuc.isEmpty() ? QString::fromLatin1(succursales::kToutes)
                                                            : _nomSuc);
  _periode->setText(QStringLiteral("📅  ") + texteIntervalle() + QStringLiteral("  ▾"));
  for (QPushButton* p : _puces) p->setChecked(p->property("cle").toString() == _rapide);
}

void HistoriqueFactureScreen::majListe() {
  _barre->setVisible(_chargement);
  _cartesMontrees = 0;
  if (ph::remettre(_pile, _cartes, _chargement, _affichees.isEmpty())) ajouterCartes();
}

void HistoriqueFactureScreen::ajouterCartes() {
  const int total = int(_affichees.size());
  _cartesMontrees = ph::ajouterPage(_cartes, _plus, _cartesMontrees, total, [this, total](int i) -> QWidget* {
    return i < _affichees.size() ? carte(_affichees.at(i), total - i) : nullptr;
  });
}

QWidget* HistoriqueFactureScreen::carte(const EntreeFacture& e, int rang) {
  auto* c = carte::cadre(nullptr, QStringLiteral("facture_") + e.facture);
  auto* ligne = disposition::ligne(c, {12, 10, 12, 10}, 12);
  auto* badge = libelle::simple(QString::number(rang), c, "avatar");
  badge->setObjectName(QStringLiteral("rang"));
  badge->setAlignment(Qt::AlignCenter);
  badge->setFixedSize(40, 40);
  ligne->addWidget(badge, 0, Qt::AlignTop);
  auto* textes = disposition::colonne(2);
  auto* numero = libelle::simple(QStringLiteral("Facture: ") + e.facture, c);
  QFont gras = numero->font();
  gras.setBold(true);
  numero->setFont(gras);
  textes->addWidget(numero);
  if (!e.client.isEmpty())
    textes->addWidget(libelle::simple(QStringLiteral("Client: ") + e.client, c, "discret"));
  textes->addWidget(libelle::simple(QStringLiteral("Date: ") + dateCarte(e.dateOperation), c, "discret"));
  QStringList totaux;
  for (auto it = e.totaux.cbegin(); it != e.totaux.cend(); ++it)
    totaux << QStringLiteral("Total: ") + montants::formatMontant(it.value(), it.key());
  if (totaux.isEmpty()) totaux << QStringLiteral("Total: ") + montants::formatFr(0);
  auto* total = libelle::simple(totaux.join(QLatin1Char('\n')), c, "accent");
  total->setObjectName(QStringLiteral("totaux"));
  total->setFont(gras);
  textes->addWidget(total);
  ligne->addLayout(textes, 1);
  auto* boutons = new QVBoxLayout;
  auto* imprimer = bouton::simple(QStringLiteral("Imprimer"), c, "primaire", QStringLiteral("imprimer"));
  boutons->addWidget(imprimer);
  connect(imprimer, &QPushButton::clicked, this, [this, e] { ouvrirImpression(e); });
  if (_peutRedater) {
    auto* date = bouton::simple(QStringLiteral("Date"), c, "secondaire", QStringLiteral("redater"));
    date->setToolTip(QStringLiteral("Modifier la date de la facture"));
    boutons->addWidget(date);
    connect(date, &QPushButton::clicked, this,
            [this, e] { lancerTache(modifierDateFacture(e), QStringLiteral("Factures: date")); });
  }
  boutons->addStretch(1);
  ligne->addLayout(boutons);
  return c;
}

void HistoriqueFactureScreen::ouvrirImpression(const EntreeFacture& e) {
  if (e.facture.isEmpty()) {
    message(QStringLiteral("Le numéro de facture est vide."), true);
    return;
  }
  if (auto* nav = Navigateur::de(this))
    nav->push(QStringLiteral("ImprimerVentesEncoreScreen"),
              {{QStringLiteral("facture"), e.facture},
               {QStringLiteral("date"), dateCarte(e.dateOperation)},
               {QStringLiteral("client"), e.client},
               {QStringLiteral("succursale"), e.idSuc}});
}

QCoro::Task<> HistoriqueFactureScreen::modifierDateFacture(EntreeFacture e) {
  QPointer<HistoriqueFactureScreen> self(this);
  if (e.facture.isEmpty()) co_return;
  QDate actuelle = hf::lireDate(e.dateOperation);
  if (!actuelle.isValid()) actuelle = horloge::maintenant().date();
  const auto choix = co_await eh::choisirDate(
      this, QStringLiteral("nouvelleDate"), QStringLiteral("Nouvelle date de la facture ") + e.facture,
      actuelle, QDate(2015, 1, 1), horloge::maintenant().addSecs(24 * 3600).date());
  if (!self || !choix || *choix == actuelle) co_return;
  const QDate nouvelle = *choix;
  const bool autorise =
      co_await AdminGuard::autoriser(this, QStringLiteral("changer la date de la facture ") + e.facture);
  if (!self || !autorise) co_return;
  const bool oui = co_await eh::confirmer(
      this, QStringLiteral("confirmerDate"), QStringLiteral("Modifier la date"),
      QStringLiteral("Facture ") + e.facture + QStringLiteral(" : ") + actuelle.toString(formatsDate::kJour) +
          QStringLiteral(" → ") + nouvelle.toString(formatsDate::kJour) +
          QStringLiteral(
              ".\n\nToutes les lignes de cette facture prendront cette date dans les rapports. Le stock "
              "ne change pas."),
      QStringLiteral("Annuler"), QStringLiteral("Confirmer"));
  if (!self || !oui) co_return;
  _chargement = true;
  majListe();
  try {
    if (_internetOnly == QLatin1String("oui"))
      co_await hf::redaterEnLigne(idmCourant(), e.facture, nouvelle);
    else
      hf::redaterLocal(idmCourant(), e.facture, e.idSuc, nouvelle);
    if (!self) co_return;
    message(QStringLiteral("Date de la facture ") + e.facture + QStringLiteral(" modifiée : ") +
                nouvelle.toString(formatsDate::kJour),
            false);
    co_await _reload();
  } catch (const std::exception& ex) {
    if (self) message(QStringLiteral("Modification impossible : ") + texteErreur(ex), true);
  }
  if (!self) co_return;
  _chargement = false;
  majListe();
}

void HistoriqueFactureScreen::message(const QString& texte, bool erreur) {
  BarreMessage::montrer(this, texte, 4000, erreur ? theme::kRougeErreur : theme::kVertSucces);
}
