#include "rapports/chartprofit.h"

#include <QDateTime>
#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "impression/rapport_genere.h"
#include "rapports/rapport_benefices.h"
#include "ui/avis.h"
#include "ui/barre_attente.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/choix_succursale.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace {

ProfitChart::ChoixDate& choixDateProfit() {
  static ProfitChart::ChoixDate choix;
  return choix;
}

QStringList devisesTotauxProfit(const ChiffresBenefices& c) {
  QSet<QString> s;
  for (const QString& k : c.profits.keys()) s.insert(k);
  for (const QString& k : c.charges.keys()) s.insert(k);
  QStringList l(s.cbegin(), s.cend());
  l.sort();
  return l;
}

// A bounded calendar in a dialog; nothing when it is cancelled.
QCoro::Task<std::optional<QDate>> calendrierProfit(QWidget* ecran, QDate courante) {
  return dialogueDate::calendrierSimple(ecran, courante, QDate(2020, 1, 1), QDate(2100, 1, 1));
}

// A date field: a calendar glyph, a small label above the date in bold.
QPushButton* champDateProfit(const QString& nom, const QString& libelle, QWidget* parent) {
  auto* b = new QPushButton(parent);
  b->setObjectName(nom);
  b->setMinimumHeight(54);
  b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* h = disposition::ligne(b, {12, 6, 12, 6});
  auto* icone = libelle::simple(QString(QChar(0x25A6)), b, "accent");
  h->addWidget(icone);
  auto* v = disposition::colonne(0);
  v->addWidget(libelle::simple(libelle, b, "petit"));
  auto* date = libelle::simple({}, b);
  date->setObjectName(QStringLiteral("date"));
  police::gras(date);
  v->addWidget(date);
  h->addLayout(v, 1);
  for (auto* w : b->findChildren<QLabel*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
  return b;
}

}  // namespace

// The navy summary: per currency, gross profit, charges and net profit. Painted, so that its
// amounts keep their colours on the navy ground in both themes.
class CarteResumeBenefices : public QWidget {
 public:
  explicit CarteResumeBenefices(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("resume"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  void afficher(const QString& titre, const ChiffresBenefices& c) {
    _titre = titre;
    _devises = devisesTotauxProfit(c);
    _c = c;
    setFixedHeight(hauteur());
    update();
  }
  QString titre() const { return _titre; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath fond;
    fond.addRoundedRect(QRectF(rect()).adjusted(12, 4, -12, -4), 14, 14);
    p.fillPath(fond, theme::kBleuMarque);
    const QRect zone = rect().adjusted(28, 16, -28, -12);
    QFont f = font();
    f.setBold(true);
    f.setPointSizeF(font().pointSizeF() * 1.1);
    p.setFont(f);
    p.setPen(Qt::white);
    int y = zone.top();
    const int hl = fontMetrics().height() + 6;
    p.drawText(QRect(zone.left(), y, zone.width(), hl), Qt::AlignLeft | Qt::AlignVCenter, _titre);
    y += hl + 4;
    for (const QString& dev : _devises) {
      const double brut = _c.profits.value(dev), charges = _c.charges.value(dev), net = brut - charges;
      QFont petit = font();
      petit.setBold(true);
      petit.setPointSizeF(font().pointSizeF() * 0.85);
      p.setFont(petit);
      p.setPen(QColor(0xB0, 0xC4, 0xDE));
      p.drawText(QRect(zone.left(), y, zone.width(), hl), Qt::AlignLeft | Qt::AlignVCenter, dev);
      y += hl;
      ligne(p, zone, y, hl, QStringLiteral("Bénéfice brut"), montants::formatMontant(brut, dev), Qt::white,
            false);
      ligne(p, zone, y, hl, QStringLiteral("Charges"), montants::formatMontant(-charges, dev),
            QColor(0xFF, 0xB7, 0x4D), false);
      p.setPen(QPen(QColor(255, 255, 255, 60), 1));
      p.drawLine(zone.left(), y + 2, zone.right(), y + 2);
      y += 6;
      ligne(p, zone, y, hl + 4, QStringLiteral("Bénéfice net"), montants::formatMontant(net, dev),
            net >= 0 ? QColor(0x81, 0xE6, 0x8A) : QColor(0xFF, 0x8A, 0x80), true);
      y += 6;
    }
  }

 private:
  int hauteur() const {
    const int hl = fontMetrics().height() + 6;
    return 16 + hl + 4 + int(_devises.size()) * (hl * 3 + hl + 4 + 12) + 16;
  }
  void ligne(QPainter& p, const QRect& zone, int& y, int h, const QString& libelle, const QString& montant,
             const QColor& couleur, bool gras) {
    QFont f = font();
    f.setBold(gras);
    if (gras) f.setPointSizeF(font().pointSizeF() * 1.15);
    p.setFont(f);
    p.setPen(QColor(0xE8, 0xEE, 0xF6));
    p.drawText(QRect(zone.left(), y, zone.width(), h), Qt::AlignLeft | Qt::AlignVCenter, libelle);
    p.setPen(couleur);
    p.drawText(QRect(zone.left(), y, zone.width(), h), Qt::AlignRight | Qt::AlignVCenter, montant);
    y += h;
  }

  QString _titre;
  QStringList _devises;
  ChiffresBenefices _c;
};

ProfitChart::ProfitChart(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ProfitChart"));
  const QDate auj = QDate::currentDate();
  _startDate = QDate(auj.year(), auj.month(), 1);
  _endDate = auj;
  _construire();
  _redessiner();
  lancerTache(_init(), QStringLiteral("ProfitChart::_init"));
  suiviReception::suivre(this, {QStringLiteral("depenses"), QStringLiteral("ventes")},
                         [this] { return _loadSalesData(); });
}

ProfitChart::~ProfitChart() = default;

void ProfitChart::setChoixDate(ChoixDate choix) { choixDateProfit() = std::move(choix); }

void ProfitChart::_construire() {
  auto* racine = disposition::colonne(this, {}, 0);

  auto* barre = surface::cadre(this, "barre");
  auto* hb = disposition::ligne(barre, {8, 6, 8, 6});
  auto* retour = bouton::outil(QString(QChar(0x2190)), QStringLiteral("Retour"), barre,
                               QStringLiteral("retour"), "retour");
  connect(retour, &QToolButton::clicked, this, [this] {
    if (auto* nav = Navigateur::de(this)) nav->replace(QStringLiteral("Dashboard"));
  });
  hb->addWidget(retour);
  auto* titres = disposition::colonne(0);
  auto* titre = libelle::simple(QStringLiteral("Bénéfices"), barre);
  QFont ft = titre->font();
  ft.setBold(true);
  ft.setPointSizeF(ft.pointSizeF() * 1.25);
  titre->setFont(ft);
  titres->addWidget(titre);
  _sousTitre = libelle::simple({}, barre, "petit");
  _sousTitre->setObjectName(QStringLiteral("sousTitre"));
  _sousTitre->setMinimumWidth(40);
  _sousTitre->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  titres->addWidget(_sousTitre);
  hb->addLayout(titres, 1);
  const struct {
    const char* nom;
    QChar glyphe;
    const char* info;
  } actions[] = {{"succursale", QChar(0x2302), "Choisir une succursale"},
                 {"moisEnCours", QChar(0x21BB), "Mois en cours"},
                 {"rapportPdf", QChar(), "Rapport PDF"}};
  for (const auto& a : actions) {
    auto* b = bouton::outil(a.glyphe.isNull() ? QStringLiteral("PDF") : QString(a.glyphe),
                            QString::fromUtf8(a.info), barre, QString::fromLatin1(a.nom));
    b->setAccessibleName(QString::fromUtf8(a.info));
    QFont f = b->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    b->setFont(f);
    hb->addWidget(b);
  }
  connect(barre->findChild<QToolButton*>(QStringLiteral("succursale")), &QToolButton::clicked, this,
          [this] { lancerTache(_chooseSuccursale(), QStringLiteral("ProfitChart::_chooseSuccursale")); });
  connect(barre->findChild<QToolButton*>(QStringLiteral("moisEnCours")), &QToolButton::clicked, this,
          [this] { revenirAuMoisCourant(); });
  connect(barre->findChild<QToolButton*>(QStringLiteral("rapportPdf")), &QToolButton::clicked, this,
          [this] { lancerTache(_openProfitReport(), QStringLiteral("ProfitChart::_openProfitReport")); });
  auto* logo = new QLabel(barre);
  logo->setPixmap(QIcon(QStringLiteral(":/images/logomeruva_sombre.svg")).pixmap(QSize(72, 24)));
  hb->addWidget(logo);
  racine->addWidget(barre);

  auto* periode = disposition::ligne(nullptr, {12, 12, 12, 8}, 12);
  _du = champDateProfit(QStringLiteral("du"), QStringLiteral("Du"), this);
  _au = champDateProfit(QStringLiteral("au"), QStringLiteral("Au"), this);
  connect(_du, &QPushButton::clicked, this,
          [this] { lancerTache(_pickDate(true), QStringLiteral("ProfitChart::_pickDate")); });
  connect(_au, &QPushButton::clicked, this,
          [this] { lancerTache(_pickDate(false), QStringLiteral("ProfitChart::_pickDate")); });
  periode->addWidget(_du, 1);
  periode->addWidget(_au, 1);
  racine->addLayout(periode);

  _resume = new CarteResumeBenefices(this);
  racine->addWidget(_resume);

  _progression = barreAttente::creer(this, QStringLiteral("progression"), 2);
  racine->addWidget(_progression);

  _vide = new QWidget(this);
  _vide->setObjectName(QStringLiteral("aucunBenefice"));
  auto* lv = new QVBoxLayout(_vide);
  lv->addStretch();
  auto* icone = libelle::simple(QString(QChar(0x2637)), _vide, "discret");
  QFont fi = icone->font();
  fi.setPointSizeF(fi.pointSizeF() * 4);
  icone->setFont(fi);
  icone->setAlignment(Qt::AlignCenter);
  lv->addWidget(icone);
  auto* texteVide = libelle::simple(QStringLiteral("Aucun bénéfice sur cette période"), _vide, "discret");
  texteVide->setAlignment(Qt::AlignCenter);
  lv->addWidget(texteVide);
  lv->addStretch();
  racine->addWidget(_vide, 1);

  _defilement = defilement::zone(this, QStringLiteral("jours"));
  _defilement->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* contenu = surface::fond(_defilement, "transparent");
  _jours = disposition::colonne(contenu, {12, 4, 12, 12}, 8);
  _defilement->setWidget(contenu);
  racine->addWidget(_defilement, 1);

  // The desktop's pull-to-refresh.
  auto* f5 = new QShortcut(QKeySequence::Refresh, this);
  connect(f5, &QShortcut::activated, this,
          [this] { lancerTache(_loadSalesData(), QStringLiteral("ProfitChart::_loadSalesData")); });
  clavier::premierFocus(this, _du);
  clavier::actionPrincipale(this, barre->findChild<QToolButton*>(QStringLiteral("rapportPdf")));
  clavier::retour(this, [this] {
    if (auto* nav = Navigateur::de(this)) nav->replace(QStringLiteral("Dashboard"));
  });
}

void ProfitChart::_redessiner() {
  _sousTitre->setText(_libelleSuc.isEmpty() ? QString::fromUtf8(succursales::kToutes) : _libelleSuc);
  _du->findChild<QLabel*>(QStringLiteral("date"))->setText(_startDate.toString(formatsDate::kJour));
  _au->findChild<QLabel*>(QStringLiteral("date"))->setText(_endDate.toString(formatsDate::kJour));
  _resume->setVisible(!_chiffres.profits.isEmpty());
  if (!_chiffres.profits.isEmpty())
    _resume->afficher(QStringLiteral("Bénéfices (") + _debutCharge.toString(formatsDate::kJourMois) +
                          QStringLiteral(" - ") + _finCharge.toString(formatsDate::kJour) + QLatin1Char(')'),
                      _chiffres);
  _progression->setVisible(_isLoading);
  const bool vide = !_isLoading && _chiffres.jours.isEmpty();
  _vide->setVisible(vide);
  _defilement->setVisible(!vide);
}

void ProfitChart::_majJours() {
  while (QLayoutItem* it = _jours->takeAt(0)) {
    delete it->widget();
    delete it;
  }
  const QLocale fr(QLocale::French, QLocale::France);
  auto* contenu = _jours->parentWidget();
  for (const JourBenefice& j : _chiffres.jours) {
    QDate jour = QDate::fromString(j.date, Qt::ISODate);
    if (!jour.isValid()) jour = QDate::currentDate();
    auto* carte = carte::cadre(contenu, QStringLiteral("jour_") + j.date);
    auto* l = disposition::colonne(carte, {14, 10, 14, 10});
    auto* tete = new QHBoxLayout;
    tete->addWidget(libelle::simple(QString(QChar(0x25A6)), carte, "accent"));
    auto* date = libelle::simple(fr.toString(jour, formatsDate::kJourSemaine), carte);
    date->setObjectName(QStringLiteral("date"));
    QFont f = date->font();
    f.setBold(true);
    date->setFont(f);
    tete->addWidget(date, 1);
    l->addLayout(tete);
    auto* filet = new QFrame(carte);
    filet->setFrameShape(QFrame::HLine);
    l->addWidget(filet);
    for (auto it = j.totals.cbegin(); it != j.totals.cend(); ++it) {
      auto* ligne = new QHBoxLayout;
      ligne->addWidget(libelle::simple(QStringLiteral("Bénéfice (") + it.key() + QLatin1Char(')'), carte), 1);
      auto* montant = libelle::simple(montants::formatMontant(it.value(), it.key()), carte,
                                      it.value() >= 0 ? "succes" : "erreur");
      montant->setObjectName(QStringLiteral("montant_") + it.key());
      montant->setFont(f);
      ligne->addWidget(montant);
      l->addLayout(ligne);
    }
    _jours->addWidget(carte);
  }
  _jours->addStretch();
}

FiltreBenefices ProfitChart::filtre() const {
  FiltreBenefices f;
  f.idm = _idm;
  f.idSuc = _idSuc;
  f.devise = _devise;
  f.debut = _startDate;
  f.fin = _endDate;
  f.enLigne = _internetOnly == QLatin1String("oui");
  return f;
}

QCoro::Task<> ProfitChart::_init() {
  const PreferencesStore& p = PreferencesStore::instance();
  _idm = p.getString(QStringLiteral("idm")).value_or(QString());
  _idSuc = p.getString(QStringLiteral("idsuc")).value_or(QString());
  _libelleSuc = preference::nomSuccursale();
  _devise = p.getString(QStringLiteral("devise")).value_or(QString());
  if (_devise.isEmpty()) _devise = QStringLiteral("USD");
  _internetOnly = p.getString(QStringLiteral("internet_only")).value_or(QString());
  if (_internetOnly.isEmpty()) _internetOnly = QStringLiteral("non");
  _redessiner();
  co_await _loadSalesData();
}

QCoro::Task<> ProfitChart::_loadSalesData() {
  QPointer<ProfitChart> self(this);
  const int demande = ++_demande;
  _isLoading = true;
  _redessiner();
  const FiltreBenefices f = filtre();
  const QString libelle = _libelleSuc;
  try {
    ChiffresBenefices c = co_await profitService::charger(f);
    if (!self) co_return;
    if (demande == _demande) {
      _chiffres = std::move(c);
      _debutCharge = f.debut;
      _finCharge = f.fin;
      _idSucCharge = f.idSuc;
      _libelleSucCharge = libelle;
      _majJours();
    }
  } catch (const std::exception& e) {
    if (!self) co_return;
    if (demande == _demande)
      Avis::erreur(QStringLiteral("Erreur chargement bénéfices: ") + texteErreur(e), 4000, this);
  }
  if (demande != _demande) co_return;
  _isLoading = false;
  _redessiner();
}

QCoro::Task<> ProfitChart::_chooseSuccursale() {
  QPointer<ProfitChart> self(this);
  QList<LigneSuccursale> lignes;
  try {
    if (_internetOnly == QLatin1String("oui")) {
      const QString chemin = QStringLiteral("/meruva/mob/api_liste_succursale.php");
      const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get")},
                                    {QStringLiteral("idm"), _idm}};
      ReponseServeur r = co_await ServeurClient::instance().postFormulaire(chemin, champs, 12000);
      if (!self) co_return;
      if (!r.lireJson()) throw ErreurMeruva(r.texteEchec());
      if (serveur::status(r.json))
        for (const QJsonValue& v : serveur::data(r.json).toArray()) {
          const QJsonObject o = v.toObject();
          const QString id =
              serveur::texte(o.contains(QStringLiteral("id_suc")) ? o.value(QStringLiteral("id_suc"))
                                                                  : o.value(QStringLiteral("id")));
          QString nom = serveur::texte(o.contains(QStringLiteral("nom_succursal"))
                                           ? o.value(QStringLiteral("nom_succursal"))
                                           : o.value(QStringLiteral("succursal")));
          lignes << LigneSuccursale{id, nom, QStringLiteral("ID: ") + id, {}};
        }
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      if (!self) co_return;
      for (const Row& r :
           db->rawQuery(QStringLiteral("SELECT nom_succursal, id_suc FROM succursal WHERE idm = ? "
                                       "ORDER BY nom_succursal COLLATE NOCASE"),
                        {_idm})) {
        const QString id = r.value(QStringLiteral("id_suc")).toString();
        lignes << LigneSuccursale{
            id, r.value(QStringLiteral("nom_succursal")).toString(), QStringLiteral("ID: ") + id, {}};
      }
    }
  } catch (const std::exception& e) {
    if (!self) co_return;
    Avis::erreur(QStringLiteral("Erreur chargement succursales: ") + texteErreur(e), 4000, this);
    lignes.clear();
  }
  _nomsSuccursales.clear();
  for (LigneSuccursale& l : lignes) {
    if (l.nom.isEmpty()) l.nom = QStringLiteral("Sans nom");
    _nomsSuccursales.insert(l.id, l.nom);
  }
  if (!isVisible()) co_return;
  const auto choix = co_await succursales::feuille(this, lignes, _idSuc);
  if (!self || !choix) co_return;
  _idSuc = choix->id;
  _libelleSuc =
      _idSuc.isEmpty() ? QString::fromUtf8(succursales::kToutes) : _nomsSuccursales.value(_idSuc, _idSuc);
  _redessiner();
  co_await _loadSalesData();
}

void ProfitChart::revenirAuMoisCourant() {
  const QDate auj = QDate::currentDate();
  _startDate = QDate(auj.year(), auj.month(), 1);
  _endDate = auj;
  _redessiner();
  lancerTache(_loadSalesData(), QStringLiteral("ProfitChart::_loadSalesData"));
}

QCoro::Task<> ProfitChart::_pickDate(bool isStart) {
  QPointer<ProfitChart> self(this);
  const QDate courante = isStart ? _startDate : _endDate;
  std::optional<QDate> d;
  if (choixDateProfit())
    d = co_await choixDateProfit()(this, courante);
  else
    d = co_await calendrierProfit(this, courante);
  if (!self || !d || !d->isValid()) co_return;
  _appliquerDate(isStart, *d);
}

void ProfitChart::_appliquerDate(bool isStart, QDate date) {
  if (isStart) {
    _startDate = date;
    if (_startDate > _endDate) _endDate = _startDate;
  } else {
    _endDate = date;
    if (_endDate < _startDate) _startDate = _endDate;
  }
  _redessiner();
  lancerTache(_loadSalesData(), QStringLiteral("ProfitChart::_loadSalesData"));
}

QCoro::Task<> ProfitChart::_openProfitReport() {
  QPointer<ProfitChart> self(this);
  if (_chiffres.jours.isEmpty()) {
    Avis::info(QStringLiteral("Aucune donnée à exporter sur cette période."), 4000, this);
    co_return;
  }
  const PreferencesStore& p = PreferencesStore::instance();
  DonneesRapportBenefices d;
  d.entreprise = p.getString(QStringLiteral("entreprise")).value_or(QString());
  d.nomSuccursale = preference::nomSuccursale();
  d.adresse = p.getString(QStringLiteral("adresse")).value_or(QString());
  d.telephone = p.getString(QStringLiteral("telephone")).value_or(QString());
  d.agent = p.getString(QStringLiteral("nom")).value_or(QString());
  d.genereLe = QDateTime::currentDateTime().toString(formatsDate::kMomentStockeMinute);
  d.debut = _debutCharge;
  d.fin = _finCharge;
  d.succursale = _idSucCharge.isEmpty() ? QStringLiteral("Toutes") : _libelleSucCharge;
  d.chiffres = _chiffres;
  QString copie;
  try {
    copie = rapportGenere::ecrireCopieTravail(rapportBenefices::generer(d),
                                              QString::fromLatin1(rapportBenefices::kPrefixe));
  } catch (const std::exception& e) {
    qWarning().noquote() << "_openProfitReport:" << texteErreur(e);
    co_return;
  }
  if (!self || copie.isEmpty()) co_return;
  co_await rapportGenere::proposer(this, copie, QString::fromLatin1(rapportBenefices::kPrefixe));
}
