#include "clients/gestion_clients.h"
#include "clients/rapports_gestion_clients.h"
#include "core/termes_secteur.h"

#include <QDebug>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

#include "clients/bordereau_client.h"
#include "clients/credit_documents.h"
#include "clients/credit_service.h"
#include "clients/feuilles_clients.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "documents/selecteur_image.h"
#include "impression/impression_routee.h"
#include "ui/attente_page.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/bouton_ajouter.h"
#include "ui/cadre_registre.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"

namespace fc = feuillesClients;

namespace gestionClients {
namespace {

// The card's accent: a strip on its left, its header tinted and the avatar.
class Carte : public QFrame {
 public:
  Carte(QWidget* parent, QColor accent) : QFrame(parent), _accent(accent) {
    setProperty("role", "carte");
    setObjectName(QStringLiteral("carteClient"));
  }
  QWidget* entete = nullptr;

 protected:
  void paintEvent(QPaintEvent* e) override {
    QFrame::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath bord;
    bord.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    p.setClipPath(bord);
    if (entete) {
      QColor teinte = _accent;
      teinte.setAlphaF(0.08);
      p.fillRect(QRect(0, 0, width(), entete->geometry().bottom() + 6), teinte);
    }
    p.fillRect(QRect(0, 0, 4, height()), _accent);
  }

 private:
  QColor _accent;
};

class Avatar : public QWidget {
 public:
  Avatar(QWidget* parent, QString lettre, QColor couleur)
      : QWidget(parent), _lettre(std::move(lettre)), _couleur(couleur) {
    setFixedSize(40, 40);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_couleur);
    p.drawEllipse(rect());
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(18);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, _lettre);
  }

 private:
  QString _lettre;
  QColor _couleur;
};

// The collection badge: red once late, blue while time is left.
class Badge : public QLabel {
 public:
  explicit Badge(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("badgeRetrait"));
    setAlignment(Qt::AlignCenter);
    setMinimumWidth(70);
    setContentsMargins(8, 3, 8, 3);
    QFont f = font();
    f.setBold(true);
    setFont(f);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const bool retard = text() == QLatin1String("En retard");
    const QColor c = retard ? theme::couleurs().erreur : theme::couleurs().lien;
    QColor fond = c;
    fond.setAlphaF(0.14);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fond);
    p.drawRoundedRect(QRectF(rect()), 10, 10);
    p.setPen(c);
    p.drawText(rect(), Qt::AlignCenter, text());
  }
};

// One figure of the card, each currency's sum with its currency.
QWidget* chiffre(QWidget* parent, const QString& libelle, const QList<QPair<QString, double>>& sommes,
                 const char* role, const char* nom) {
  auto* w = new QWidget(parent);
  auto* l = disposition::colonne(w, {}, 1);
  auto* lib = libelle::simple(libelle, w, "petit");
  l->addWidget(lib);
  auto* v = libelle::simple(montants::parDevise(sommes, montants::kEntreDevises), w, role);
  v->setObjectName(QString::fromLatin1(nom));
  QFont f = v->font();
  f.setBold(true);
  f.setPointSizeF(12);
  v->setFont(f);
  l->addWidget(v);
  return w;
}

QCoro::Task<> backfill() {
  CreditService credit;
  co_await credit.backfillSiNecessaire();
}

QCoro::Task<> datesJournaliers() {
  CreditService credit;
  co_await credit.normaliserDatesJournaliers();
}

bool estCible(const QVariant& a, const QVariant& b) { return a == b || a.toString() == b.toString(); }

void retirer(Rows& rows, const QVariant& id) {
  rows.erase(std::remove_if(rows.begin(), rows.end(),
                            [&](const Row& r) { return estCible(r.value(QStringLiteral("id")), id); }),
             rows.end());
}

QCoro::Task<QByteArray> bordereau(BordereauClientDoc doc, FormatPdf format) {
  co_return pdfBordereauClient(doc, format);
}

ConstructeurPdf constructeurBordereau(const BordereauClientDoc& doc) {
  return [doc](FormatPdf format) { return bordereau(doc, format); };
}

OptionsImpression optionsBordereau() {
  OptionsImpression o;
  o.nom = QStringLiteral("Bordereau");
  return o;
}
}  // namespace
// What is left to pay, per currency, on one line.
QString soldeActuel(const QList<CreditService::Du>& du) {
  QList<QPair<QString, double>> restes;
  for (const CreditService::Du& d : du) restes.append({d.devise, d.reste});
  return montants::parDevise(restes, montants::kEntreDevises, montants::formatMontant(0));
}
// What a client's sales still owe, each in its currency; online, as the record keeps it.
QList<CreditService::Du> dus(const Row& r, const QString& devise) {
  return r.contains(QString::fromLatin1(ClientsService::kDu))
             ? CreditService::depuisVariant(r.value(QString::fromLatin1(ClientsService::kDu)))
             : CreditService::duFiche(r, devise.isEmpty() ? QStringLiteral("FC") : devise);
}
}  // namespace gestionClients

GestionClients::GestionClients(QWidget* parent)
    : QWidget(parent),
      _rapports(
          new RapportsGestionClients(this, {[this](bool occupe) { setOccupe(occupe); },
                                            [this] { return _tous; }, [this] { return _fetchClients(); }})) {
  setObjectName(QStringLiteral("GestionClients"));
  auto* racine = disposition::colonne(this, {}, 0);

  QMenu* m = nullptr;
  racine->addWidget(cadreRegistre::barre(this, QStringLiteral("Rechercher Client..."), &_recherche, &m));
  connect(m, &QMenu::aboutToShow, this, [this, m] {
    m->clear();
    for (const QString& e : entreesMenuEcran()) m->addAction(e, this, [this, e] { choisirMenuEcran(e); });
  });

  const cadreRegistre::Liste liste = cadreRegistre::liste(
      this,
      [](QWidget* porteur) {
        auto* vide = new QWidget(porteur);
        vide->setObjectName(QStringLiteral("aucunClient"));
        auto* lv = disposition::colonne(vide, {0, 120, 0, 0});
        auto* icone = libelle::simple(QStringLiteral("👥"), vide, "discret");
        QFont fi = icone->font();
        fi.setPointSize(40);
        icone->setFont(fi);
        lv->addWidget(icone, 0, Qt::AlignHCenter);
        lv->addWidget(libelle::simple(QStringLiteral("Aucun client"), vide, "discret"), 0, Qt::AlignHCenter);
        return vide;
      },
      {});
  _pile = liste.pile;
  _defile = liste.defile;
  _liste = liste.cartes;
  _vide = liste.vide;
  racine->addWidget(_pile, 1);
  connect(_defile->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
    if (v >= _defile->verticalScrollBar()->maximum() - 200) ajouterPage();
  });

  _ajouter = creerBoutonAjouter(this, QStringLiteral("Ajouter un Client"));
  _ajouter->setObjectName(QStringLiteral("ajouterClient"));
  connect(_ajouter, &QPushButton::clicked, this, &GestionClients::_showAddClientModal);

  _minuterie = new QTimer(this);
  _minuterie->setInterval(1000);
  connect(_minuterie, &QTimer::timeout, this, &GestionClients::majBadges);

  connect(_recherche, &QLineEdit::textChanged, this, &GestionClients::_filterClients);
  // The desktop's pull-to-refresh.
  auto* recharger = new QShortcut(QKeySequence::Refresh, this);
  connect(recharger, &QShortcut::activated, this,
          [this] { lancerTache(_fetchClients(), QStringLiteral("Clients")); });
  clavier::premierFocus(this, _recherche);
  clavier::actionPrincipale(this, _ajouter);
  clavier::retour(this);

  chargerPrefs();
  montrerListe();
  lancerTache(_initializeAndFetchData(), QStringLiteral("Clients"));
  suiviReception::suivre(this,
                         {QStringLiteral("clients"), QStringLiteral("journaliers"), QStringLiteral("ventes")},
                         [this] { return _fetchClients(); });
  // One-time repairs of the credit cache, on a worker: the list stays usable meanwhile.
  lancerTache(gestionClients::backfill(), QStringLiteral("Reprise du cache crédit"));
  lancerTache(gestionClients::datesJournaliers(), QStringLiteral("Dates des paiements"));
}

GestionClients::~GestionClients() = default;

void GestionClients::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  cadreRegistre::placerAjouter(_ajouter, this);
}

void GestionClients::chargerPrefs() {
  const auto& p = PreferencesStore::instance();
  for (const char* cle : {"idm", "idsuc", "nomsuccursale", "secteur", "role", "service_abonnement",
                          "fidelite_reseau_active", "fidelite_client"})
    _prefs.insert(QString::fromLatin1(cle), p.texte(QString::fromLatin1(cle)));
  _prefs.insert(QStringLiteral("internet_only"),
                p.texte(QStringLiteral("internet_only"), QStringLiteral("non")));
}

void GestionClients::setOccupe(bool occupe) {
  if (!_chargement) _pile->setCurrentIndex(occupe ? 0 : 1);
}

void GestionClients::_showSnack(const QString& texte, const QColor& couleur) {
  BarreMessage::montrer(this, texte, 4000, couleur);
}

QCoro::Task<> GestionClients::_initializeAndFetchData() {
  QPointer<GestionClients> self(this);
  chargerPrefs();
  if (self) co_await _fetchClients();
}

QCoro::Task<> GestionClients::_fetchClients() {
  QPointer<GestionClients> self(this);
  const int generation = ++_generation;
  _chargement = true;
  _creditEnLecture = true;
  _pile->setCurrentIndex(0);
  // The credit customers are read beside the list; on a large firm that scan ends after the list,
  // which is shown first. Only "Ajuster" waits for it: the cards gain it when the set is known.
  // That read reports its own failures and answers an empty set.
  CreditService credit;
  auto lectureCredit = credit.clientsAvecCreditParFacture();
  std::optional<Rows> rows;
  QString erreur;
  try {
    rows = co_await _service.charger(surPremiers(generation), kCartesParPage);
  } catch (const std::exception& e) {
    erreur = texteErreur(e);
  }
  if (!self) co_return;
  if (generation == _generation) {
    bool garderCartes = false;
    if (rows) {
      Rows affiches = ClientsService::filtrer(*rows, _recherche->text());
      // The cards of the first page stay when the whole list starts with the same rows.
      garderCartes = _pile->currentIndex() == 1 && _montres > 0 && _montres <= affiches.size() &&
                     std::equal(_affiches.cbegin(), _affiches.cbegin() + _montres, affiches.cbegin());
      _tous = std::move(*rows);
      _affiches = std::move(affiches);
    } else {
      qInfo().noquote() << QStringLiteral("_fetchClients: ") + erreur;
      _showSnack(QStringLiteral("Erreur chargement: ") + erreur, theme::kRougeErreur);
    }
    _chargement = false;
    if (garderCartes) {
      const QScrollBar* barre = _defile->verticalScrollBar();
      if (barre->value() >= barre->maximum() - 200) ajouterPage();
    } else {
      montrerListe();
    }
    _pile->setCurrentIndex(1);
  }
  QSet<QString> avecCredit = co_await std::move(lectureCredit);
  if (!self || generation != _generation) co_return;
  if (rows) _avecCredit = std::move(avecCredit);
  _creditEnLecture = false;
  const bool ajusterPossible =
      pref("role") == QLatin1String("Admin") &&
      std::any_of(
          _affiches.cbegin(), _affiches.cbegin() + std::min<qsizetype>(_montres, _affiches.size()),
          [](const Row& r) { return enTexte::champ(r, "status_commande") == QLatin1String("encours"); });
  if (ajusterPossible) rafraichirCartes();
  Q_EMIT charge();
}

// The first page is shown as soon as it is read, unless a search is typed: a page of the list
// would then show too few matches, or none. Not a lambda in the coroutine, whose frame cannot hold it.
std::function<void(Rows)> GestionClients::surPremiers(int generation) {
  QPointer<GestionClients> self(this);
  return [self, generation](Rows debut) {
    if (!self || generation != self->_generation || !self->_chargement || !self->_recherche->text().isEmpty())
      return;
    self->_tous = std::move(debut);
    self->_affiches = self->_tous;
    self->montrerListe();
    self->_pile->setCurrentIndex(1);
  };
}

// Rebuilds the cards already shown, keeping the reader's place.
void GestionClients::rafraichirCartes() {
  const int montres = _montres;
  const int position = _defile->verticalScrollBar()->value();
  montrerListe();
  while (_montres < std::min<int>(montres, _affiches.size())) ajouterPage();
  _defile->verticalScrollBar()->setValue(position);
}

void GestionClients::_filterClients() {
  _affiches = ClientsService::filtrer(_tous, _recherche->text());
  montrerListe();
}

void GestionClients::montrerListe() {
  cadreRegistre::vider(_liste);
  _badges.clear();
  _montres = 0;
  _vide->setVisible(_affiches.isEmpty());
  ajouterPage();
  _defile->verticalScrollBar()->setValue(0);
}

void GestionClients::ajouterPage() {
  const int fin = std::min<int>(_affiches.size(), _montres + kCartesParPage);
  for (; _montres < fin; ++_montres) _liste->addWidget(_buildCard(_affiches[_montres]));
  if (_badges.isEmpty())
    _minuterie->stop();
  else if (!_minuterie->isActive())
    _minuterie->start();
}

void GestionClients::majBadges() {
  const QDateTime maintenant = horloge::maintenant();
  for (const Badge& b : std::as_const(_badges))
    if (b.etiquette) b.etiquette->setText(texteBadge(b.retrait, maintenant));
}

std::optional<QDateTime> GestionClients::dateRetrait(const QVariant& valeur) {
  const QString t = valeur.isNull() ? QString() : valeur.toString().trimmed();
  if (t.isEmpty() || t == QLatin1String("inconnu")) return std::nullopt;
  for (const QString& f :
       {formatsDate::kMomentStocke, formatsDate::kMomentIso, formatsDate::kMomentStockeMinute,
        formatsDate::kMomentIsoMinute, formatsDate::kMomentIsoMs}) {
    const QDateTime d = QDateTime::fromString(t, f);
    if (d.isValid()) return d;
  }
  const QDate jour = QDate::fromString(t, formatsDate::kJourStocke);
  if (jour.isValid()) return jour.startOfDay();
  return std::nullopt;
}

QString GestionClients::texteBadge(const QDateTime& retrait, const QDateTime& maintenant) {
  const qint64 reste = maintenant.secsTo(retrait);
  if (reste < 0) return QStringLiteral("En retard");
  const qint64 jours = reste / 86400;
  const qint64 heures = (reste % 86400) / 3600;
  return QString::number(jours) + QStringLiteral("j ") + QString::number(heures) + QStringLiteral("h");
}

QWidget* GestionClients::_buildCard(const Row& r) {
  // What the client's sales still owe, each in its currency; online, as the record keeps it.
  const QList<CreditService::Du> du = gestionClients::dus(r, pref("devise"));
  QList<QPair<QString, double>> totaux, payes, restes, aRendre;
  bool doit = false;
  for (const CreditService::Du& d : du) {
    totaux.append({d.devise, d.total});
    payes.append({d.devise, d.paye});
    restes.append({d.devise, d.reste});
    doit = doit || montants::centimes(d.reste) > 0;
    if (montants::centimes(d.rendre) > 0) aRendre.append({d.devise, d.rendre});
  }
  const bool ouvert = ClientsService::ouvert(r) || !aRendre.isEmpty();
  const bool encours = enTexte::champ(r, "status_commande") == QLatin1String("encours");
  QColor accent = theme::couleurs().succes;
  if (ouvert && doit) accent = encours ? theme::kOrangeAvertissement : theme::accent();

  auto* carte = new gestionClients::Carte(nullptr, accent);
  auto* l = disposition::colonne(carte, {16, 10, 12, 12}, 6);

  auto* entete = new QWidget(carte);
  carte->entete = entete;
  auto* le = disposition::ligne(entete, {});
  const QString nom = enTexte::champ(r, "client");
  le->addWidget(new gestionClients::Avatar(
      entete, nom.isEmpty() ? QStringLiteral("?") : nom.left(1).toUpper(), accent));
  auto* identite = disposition::colonne(0);
  auto* lNom = libelle::simple({}, entete);
  lNom->setObjectName(QStringLiteral("nomClient"));
  QFont fn = lNom->font();
  fn.setBold(true);
  fn.setPointSizeF(fn.pointSizeF() + 1);
  lNom->setFont(fn);
  lNom->setText(QFontMetrics(fn).elidedText(nom, Qt::ElideRight, 420));
  lNom->setToolTip(nom);
  identite->addWidget(lNom);
  const QString tel = enTexte::champ(r, "tel");
  if (!tel.isEmpty() && tel != QLatin1String("inconnu")) {
    auto* lt = libelle::simple(tel, entete, "discret");
    lt->setObjectName(QStringLiteral("telClient"));
    identite->addWidget(lt);
  }
  le->addLayout(identite, 1);
  auto* menu =
      bouton::outil(QStringLiteral("⋮"), QStringLiteral("Actions"), entete, QStringLiteral("menuCarte"));
  menu->setAccessibleName(QStringLiteral("Actions sur ") + nom);
  menu->setPopupMode(QToolButton::InstantPopup);
  auto* m = new QMenu(menu);
  m->setProperty("role", "suppression");
  for (const QString& e : entreesMenuCarte(r))
    m->addAction(e, this, [this, e, r] { _handlePopupMenu(e, r); });
  menu->setMenu(m);
  le->addWidget(menu, 0, Qt::AlignTop);
  l->addWidget(entete);

  const QString email = enTexte::champ(r, "email");
  if (!email.isEmpty() && email != QLatin1String("inconnu")) {
    auto* le2 = libelle::simple(email, carte, "discret");
    le2->setObjectName(QStringLiteral("detailClient"));
    le2->setText(QFontMetrics(le2->font()).elidedText(email.simplified(), Qt::ElideRight, 520));
    l->addWidget(le2);
  }
  if (!ouvert) return carte;

  auto* filet = new QFrame(carte);
  filet->setFrameShape(QFrame::HLine);
  filet->setProperty("role", "separateur");
  l->addWidget(filet);
  auto* chiffres = disposition::ligne(8);
  chiffres->addWidget(
      gestionClients::chiffre(carte, QStringLiteral("Montant"), totaux, nullptr, "chiffreMontant"));
  chiffres->addWidget(gestionClients::chiffre(carte, QStringLiteral("Payé"), payes, "succes", "chiffrePaye"));
  chiffres->addWidget(gestionClients::chiffre(carte, QStringLiteral("Solde"), restes,
                                              doit ? "erreur" : "succes", "chiffreSolde"));
  if (!aRendre.isEmpty())
    chiffres->addWidget(gestionClients::chiffre(carte, QStringLiteral("À rembourser"), aRendre, "attention",
                                                "chiffreARendre"));
  chiffres->addStretch(1);
  if (const auto retrait = dateRetrait(r.value(QStringLiteral("date_retrait")))) {
    auto* lr = disposition::colonne(2);
    auto* badge = new gestionClients::Badge(carte);
    badge->setText(texteBadge(*retrait, horloge::maintenant()));
    lr->addWidget(badge, 0, Qt::AlignRight);
    auto* quand =
        libelle::simple(QStringLiteral("Retrait: ") + enTexte::champ(r, "date_retrait"), carte, "petit");
    quand->setObjectName(QStringLiteral("dateRetrait"));
    lr->addWidget(quand, 0, Qt::AlignRight);
    chiffres->addLayout(lr);
    _badges.append({badge, *retrait});
  }
  l->addLayout(chiffres);
  auto* bas = new QHBoxLayout;
  auto* voir = bouton::simple(QStringLiteral("Voir les factures / détail"), carte, "lien",
                              QStringLiteral("voirFactures"));
  connect(voir, &QPushButton::clicked, this,
          [this, r] { lancerTache(_ouvrirEncaissement(r, false), QStringLiteral("Factures du client")); });
  bas->addWidget(voir);
  bas->addStretch(1);
  bas->addWidget(_buildActionButtons(carte, r, doit));
  l->addLayout(bas);
  return carte;
}

QWidget* GestionClients::_buildActionButtons(QWidget* parent, const Row& r, bool doit) {
  // The adjustment edits the record's earlier debt: it starts from what the record holds.
  const double solde = lecteurNombre::champ(r, "montant_restant");
  auto* w = new QWidget(parent);
  auto* l = disposition::ligne(w, {}, 8);
  const auto bouton = [&](const QString& texte, const char* nom, const char* role) {
    auto* b = bouton::simple(texte, w, role, QString::fromLatin1(nom));
    l->addWidget(b);
    return b;
  };
  const bool encours = enTexte::champ(r, "status_commande") == QLatin1String("encours");
  if (encours)
    connect(bouton(QStringLiteral("Clôturer"), "cloturer", "succes"), &QPushButton::clicked, this,
            [this, r] { lancerTache(_confirmerCloture(r), QStringLiteral("Clôture de la dette")); });
  if (doit)
    connect(bouton(QStringLiteral("Payer"), "payer", "primaire"), &QPushButton::clicked, this,
            [this, r] { lancerTache(_ouvrirEncaissement(r, true), QStringLiteral("Paiement de la dette")); });
  if (encours && !_creditEnLecture && pref("role") == QLatin1String("Admin") &&
      !_avecCredit.contains(enTexte::champ(r, "client")))
    connect(bouton(QStringLiteral("Ajuster"), "ajuster", "attention"), &QPushButton::clicked, this,
            [this, r, solde] {
              lancerTache(_ouvrirAjuster(r, solde), QStringLiteral("Ajustement de la dette"));
            });
  return w;
}

QStringList GestionClients::entreesMenuCarte(const Row& r) const {
  const bool libre = lecteurNombre::champ(r, "montant_restant") <= 0;
  const bool abonnement = pref("service_abonnement") == QLatin1String("oui");
  const bool souscrit = enTexte::champ(r, "nature_garantie") == QLatin1String("souscrit");
  QStringList e{QStringLiteral("Voir détail"), QStringLiteral("Appeler"), QStringLiteral("WhatsApp")};
  if (pref("fidelite_client") == QLatin1String("oui")) e << QStringLiteral("Historique Fidélité");
  if (libre) e << QStringLiteral("Modifier");
  if (abonnement && !souscrit) e << QStringLiteral("Souscrire à un Abonnement");
  if (abonnement && souscrit && pref("role") != QLatin1String("User"))
    e << QStringLiteral("Payer un Abonnement");
  if (abonnement && souscrit) e << QStringLiteral("Enregistrer une Prestation");
  if (libre) e << QStringLiteral("Supprimer");
  return e;
}

QStringList GestionClients::entreesMenuEcran() const {
  QStringList e{QStringLiteral("Importer les Clients"), QStringLiteral("Exporter les Clients"),
                QStringLiteral("Liste des Clients"), QStringLiteral("Points de Fidélité Clients")};
  if (pref("fidelite_reseau_active") == QLatin1String("oui"))
    e << QStringLiteral("Comptes de fidélité et parrainage");
  if (pref("fidelite_client") == QLatin1String("oui")) e << QStringLiteral("Rapport Fidélité");
  e << QStringLiteral("Journal de paiement en tranches");
  if (secteurParmi(pref("secteur"), {u"IMPRIMERIE", u"PRESSING"})) e << QStringLiteral("Clients à Livrer");
  e << QStringLiteral("Liste des Impayés");
  if (pref("role") == QLatin1String("Admin")) e << QStringLiteral("Chiffre d'Affaire par Client");
  e << QStringLiteral("Envoyer SMS ou Email aux Clients");
  return e;
}

void GestionClients::_handlePopupMenu(const QString& entree, const Row& carte) {
  const Row r = ClientsService::ligneComplete(carte);
  const QString tel = enTexte::champ(r, "tel");
  if (RapportsGestionClients::entreeCarte(entree)) {
    _rapports->choisirMenuCarte(entree, r);
  } else if (entree == QStringLiteral("Voir détail")) {
    lancerTache(
        fc::informer(this, QStringLiteral("detailsClient"), QStringLiteral("Détails du client"),
                     QStringLiteral("Nom: ") + enTexte::champ(r, "client") + QStringLiteral("\nTél: ") + tel +
                         QStringLiteral("\nEmail: ") + enTexte::champ(r, "email") + QStringLiteral("\nID: ") +
                         enTexte::champ(r, "iu"),
                     QStringLiteral("Fermer")),
        QStringLiteral("Détails du client"));
  } else if (entree == QLatin1String("Appeler")) {
    ouvreurLien::ouvrirExterne(ouvreurLien::lienAppel(tel));
  } else if (entree == QLatin1String("WhatsApp")) {
    ouvreurLien::ouvrirExterne(ouvreurLien::lienWhatsApp(tel));
  } else if (entree == QLatin1String("Modifier")) {
    _showEditClientModal(r);
  } else if (entree == QLatin1String("Enregistrer une Prestation")) {
    Navigateur::de(this)->push(QStringLiteral("PaiementAbonneScreen"),
                               {{QStringLiteral("nomClient"), enTexte::champ(r, "client")},
                                {QStringLiteral("iuClient"), enTexte::champ(r, "iu")},
                                {QStringLiteral("formule"), enTexte::champ(r, "description_garantie")}});
  } else if (entree == QLatin1String("Supprimer")) {
    lancerTache(demanderConfirmationSuppression(r.value(QStringLiteral("id"))),
                QStringLiteral("Suppression du client"));
  }
}

void GestionClients::choisirMenuEcran(const QString& entree) {
  Navigateur* nav = Navigateur::de(this);
  if (RapportsGestionClients::entreeEcran(entree)) {
    // The reports cover every customer: while the list is still read, they start once it is.
    if (_chargement)
      connect(
          this, &GestionClients::charge, this, [this, entree] { _rapports->choisirMenuEcran(entree); },
          Qt::SingleShotConnection);
    else
      _rapports->choisirMenuEcran(entree);
  } else if (entree == QLatin1String("Importer les Clients")) {
    nav->push(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), 1}});
  } else if (entree == QLatin1String("Exporter les Clients")) {
    nav->push(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), 0}});
  } else if (entree == QStringLiteral("Points de Fidélité Clients")) {
    nav->push(QStringLiteral("FideliteClientScreen"));
  } else if (entree == QStringLiteral("Comptes de fidélité et parrainage")) {
    nav->push(QStringLiteral("FideliteComptesScreen"));
  } else if (entree == QLatin1String("Journal de paiement en tranches")) {
    nav->push(QStringLiteral("JournaliersPage"));
  } else if (entree == QLatin1String("Envoyer SMS ou Email aux Clients")) {
    QUrlQuery q;
    // An absent setting is sent empty ("secteur="), as the page expects every parameter.
    for (const char* cle : {"secteur", "idm", "idsuc"})
      q.addQueryItem(QString::fromLatin1(cle), pref(cle).isEmpty() ? QStringLiteral("") : pref(cle));
    q.addQueryItem(QStringLiteral("categorie"), QStringLiteral("clients"));
    QUrl u = ServeurClient::url(QStringLiteral("/meruva/mob/connexion_envoisms.php"));
    u.setQuery(q);
    fc::ouvrirPage(this, u);
  }
}

// ---- creation, edit, deletion ----

void GestionClients::_showAddClientModal() {
  if (_feuilleAjout && _feuilleAjout->isVisible()) return;
  QVBoxLayout* corps = nullptr;
  QDialog* d = fc::feuille(this, QStringLiteral("feuilleAjoutClient"), &corps);
  QWidget* porteur = corps->parentWidget();
  corps->addWidget(libelle::simple(QStringLiteral("Ajouter un Client"), porteur, "titre"));
  _nom = fc::champ(porteur, corps, QStringLiteral("Nom du client"), QStringLiteral("nomClient"));
  _tel = fc::champ(porteur, corps, QStringLiteral("Téléphone"), QStringLiteral("telClient"));
  _tel->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  corps->addWidget(libelle::simple(QStringLiteral("Détail Supplémentaire"), porteur));
  _detail = new QPlainTextEdit(porteur);
  _detail->setObjectName(QStringLiteral("detailClient"));
  _detail->setAccessibleName(QStringLiteral("Détail Supplémentaire"));
  _detail->setTabChangesFocus(true);
  _detail->setFixedHeight(QFontMetrics(_detail->font()).lineSpacing() * 3 + 16);
  corps->addWidget(_detail);
  _adresse = fc::champ(porteur, corps, QStringLiteral("Adresse"), QStringLiteral("adresseClient"));
  auto* enregistrer = bouton::simple(QStringLiteral("Enregistrer"), porteur, "primaire",
                                     QStringLiteral("enregistrerClient"), 44);
  corps->addSpacing(6);
  corps->addWidget(enregistrer);
  connect(enregistrer, &QPushButton::clicked, this,
          [this] { lancerTache(_addClient(), QStringLiteral("Ajout de client")); });
  clavier::premierFocus(d, _nom);
  clavier::actionPrincipale(d, enregistrer);
  _feuilleAjout = d;
  fc::montrer(d, this);
}

QCoro::Task<> GestionClients::_addClient() {
  QPointer<GestionClients> self(this);
  if (!_nom) co_return;
  ClientsService::Saisie s{_nom->text(), _tel->text(), _detail->toPlainText(), _adresse->text()};
  if (s.nom.trimmed().isEmpty()) {
    _showSnack(QStringLiteral("Veuillez remplir le nom."));
    co_return;
  }
  try {
    const ClientsService::Ajout a = co_await _service.ajouter(s);
    if (!self) co_return;
    if (a == ClientsService::Ajout::NomPris) {
      _showSnack(QStringLiteral("Un client avec ce nom existe déjà."), theme::kOrangeAvertissement);
      co_return;
    }
    if (_feuilleAjout) _feuilleAjout->close();
    _showSnack(QStringLiteral("Client ajouté avec succès."), theme::kVertSucces);
    co_await _fetchClients();
  } catch (const std::exception& e) {
    if (self) _showSnack(QStringLiteral("Erreur ajout: ") + texteErreur(e), theme::kRougeErreur);
  }
}

void GestionClients::_showEditClientModal(const Row& r) {
  QVBoxLayout* corps = nullptr;
  QDialog* d = fc::feuille(this, QStringLiteral("feuilleModifierClient"), &corps);
  QWidget* porteur = corps->parentWidget();
  corps->addWidget(libelle::simple(QStringLiteral("Modifier"), porteur, "titre"));
  QLineEdit* nom = fc::champ(porteur, corps, QStringLiteral("Nom du client"), QStringLiteral("nomClient"));
  nom->setText(enTexte::champ(r, "client"));
  QLineEdit* tel = fc::champ(porteur, corps, QStringLiteral("Téléphone"), QStringLiteral("telClient"));
  tel->setText(enTexte::champ(r, "tel"));
  corps->addWidget(libelle::simple(QStringLiteral("Détail Supplémentaire"), porteur));
  auto* detail = new QPlainTextEdit(enTexte::champ(r, "email"), porteur);
  detail->setObjectName(QStringLiteral("detailClient"));
  detail->setTabChangesFocus(true);
  detail->setFixedHeight(QFontMetrics(detail->font()).lineSpacing() * 3 + 16);
  corps->addWidget(detail);
  QLineEdit* adresse = fc::champ(porteur, corps, QStringLiteral("Adresse"), QStringLiteral("adresseClient"));
  adresse->setText(enTexte::champ(r, "adresse"));
  auto* modifier =
      bouton::simple(QStringLiteral("Modifier"), porteur, "primaire", QStringLiteral("modifierClient"), 44);
  corps->addSpacing(6);
  corps->addWidget(modifier);
  const QVariant id = r.value(QStringLiteral("id"));
  connect(modifier, &QPushButton::clicked, d, [this, d, id, nom, tel, detail, adresse] {
    ClientsService::Saisie s{nom->text(), tel->text(), detail->toPlainText(), adresse->text()};
    d->close();
    lancerTache(_updateClient(id, s), QStringLiteral("Modification de client"));
  });
  clavier::premierFocus(d, nom);
  clavier::actionPrincipale(d, modifier);
  fc::montrer(d, this);
}

QCoro::Task<> GestionClients::_updateClient(QVariant id, ClientsService::Saisie s) {
  QPointer<GestionClients> self(this);
  if (s.nom.trimmed().isEmpty()) {
    _showSnack(QStringLiteral("Veuillez remplir le nom."));
    co_return;
  }
  try {
    const ClientsService::Modification m = co_await _service.modifier(id, s);
    if (!self || !m.trouve) co_return;
    if (!m.appliquee) {
      _showSnack(QStringLiteral("Aucune modification valide."), theme::kRougeErreur);
      co_return;
    }
    if (!m.avertissements.isEmpty())
      _showSnack(m.avertissements.join(QLatin1Char(' ')), theme::kOrangeAvertissement);
    else if (!m.refuses.isEmpty())
      _showSnack(QStringLiteral("Déjà utilisé par un autre client, non modifié : ") +
                     m.refuses.join(QStringLiteral(", ")) + QLatin1Char('.'),
                 theme::kOrangeAvertissement);
    else
      _showSnack(QStringLiteral("Modification effectuée."), theme::kVertSucces);
    co_await _fetchClients();
  } catch (const std::exception& e) {
    if (self) _showSnack(QStringLiteral("Erreur modification: ") + texteErreur(e), theme::kRougeErreur);
  }
}

QCoro::Task<> GestionClients::demanderConfirmationSuppression(QVariant id) {
  QPointer<GestionClients> self(this);
  const bool oui =
      co_await fc::confirmer(this, QStringLiteral("confirmationSuppression"), QStringLiteral("Confirmation"),
                             QStringLiteral("Voulez-vous vraiment supprimer ce client ?"),
                             QStringLiteral("Annuler"), QStringLiteral("Confirmer"), "danger");
  if (!self || !oui) co_return;
  co_await _deleteClient(id);
}

QCoro::Task<> GestionClients::_deleteClient(QVariant id) {
  QPointer<GestionClients> self(this);
  try {
    co_await _service.supprimer(id);
    if (!self) co_return;
    gestionClients::retirer(_tous, id);
    gestionClients::retirer(_affiches, id);
    montrerListe();
    _showSnack(QStringLiteral("Client supprimé."), theme::kVertSucces);
  } catch (const std::exception& e) {
    if (self) _showSnack(QStringLiteral("Erreur suppression: ") + texteErreur(e), theme::kRougeErreur);
  }
}

// ---- debt ----

QCoro::Task<> GestionClients::_ouvrirEncaissement(Row r, bool encaissement) {
  QPointer<GestionClients> self(this);
  const QVariantMap args{{QStringLiteral("client"), enTexte::champ(r, "client")},
                         {QStringLiteral("telephone"), enTexte::champ(r, "tel")},
                         {QStringLiteral("ouvrirEncaissement"), encaissement}};
  co_await attentePage::pousserEtAttendre(Navigateur::de(this), QStringLiteral("CreditFacturesScreen"), args);
  if (self) co_await _initializeAndFetchData();
}

QCoro::Task<> GestionClients::_ouvrirAjuster(Row r, double solde) {
  QPointer<GestionClients> self(this);
  double factures = 0;
  try {
    CreditService credit;
    factures = co_await credit.soldeClient(enTexte::champ(r, "client"));
  } catch (const std::exception& e) {
    if (self) _showSnack(QStringLiteral("Erreur ajustement: ") + texteErreur(e), theme::kRougeErreur);
    co_return;
  }
  if (!self) co_return;
  if (montants::centimes(factures) > 50) {
    co_await fc::informer(
        this, QStringLiteral("ajusterIndisponible"), QStringLiteral("Ajuster indisponible"),
        QStringLiteral(
            "« Ajuster » est réservé aux dettes antérieures (backfill). Ce client a des factures à "
            "crédit actives : réglez-les via « Encaisser », ou retirez un article depuis le détail de la "
            "facture."),
        QStringLiteral("Fermer"));
    co_return;
  }
  _showPaymentModal10(r, solde);
}

void GestionClients::_showPaymentModal10(const Row& r, double solde) {
  QVBoxLayout* corps = nullptr;
  QDialog* d = fc::feuille(this, QStringLiteral("feuilleAjuster"), &corps);
  QWidget* porteur = corps->parentWidget();
  auto* titre = libelle::simple(
      QStringLiteral("Ajuster la dette antérieure — ") + enTexte::champ(r, "client"), porteur, "sous-titre");
  titre->setWordWrap(true);
  corps->addWidget(titre);
  auto* note = libelle::simple(
      QStringLiteral(
          "Réservé aux dettes antérieures (backfill). Saisissez la NOUVELLE dette totale à retenir."),
      porteur, "discret");
  note->setWordWrap(true);
  corps->addWidget(note);
  auto* actuelle =
      libelle::simple(QStringLiteral("Dette actuelle : ") + montants::formatFr(solde, 2), porteur);
  actuelle->setObjectName(QStringLiteral("detteActuelle"));
  corps->addWidget(actuelle);
  QLineEdit* champ =
      fc::champ(porteur, corps, QStringLiteral("Nouvelle dette totale"), QStringLiteral("nouvelleDette"));
  champ->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  champ->setText(montants::formatFr(solde, 2));
  auto* enregistrer = bouton::simple(QStringLiteral("Enregistrer"), porteur, "attention",
                                     QStringLiteral("enregistrerAjustement"), 44);
  corps->addSpacing(6);
  corps->addWidget(enregistrer);
  auto* annuler =
      bouton::simple(QStringLiteral("Annuler"), porteur, "discret", QStringLiteral("annulerAjustement"));
  corps->addWidget(annuler);
  connect(annuler, &QPushButton::clicked, d, &QDialog::close);
  QPointer<QDialog> feuille(d);
  connect(enregistrer, &QPushButton::clicked, d, [this, feuille, champ, r, solde] {
    // The new total, not a difference: a debt is never below zero, and zero settles it.
    QString refus;
    const std::optional<double> dette = erreurChamp::lireMontant(
        champ, QStringLiteral("Nouvelle dette totale"), lecteurNombre::ReglesMontant{}, &refus);
    if (!dette) {
      _showSnack(lecteurNombre::refusAvecRaison(QStringLiteral("Montant invalide."), refus),
                 theme::kOrangeAvertissement);
      return;
    }
    lancerTache(_confirmerAjustement(feuille, r, solde, *dette), QStringLiteral("Ajustement de la dette"));
  });
  clavier::premierFocus(d, champ);
  clavier::actionPrincipale(d, enregistrer);
  fc::montrer(d, this);
}

QCoro::Task<> GestionClients::_confirmerAjustement(QPointer<QDialog> feuille, Row r, double solde,
                                                   double dette) {
  QPointer<GestionClients> self(this);
  const bool oui = co_await fc::confirmer(
      this, QStringLiteral("confirmerAjustement"), QStringLiteral("Confirmer l'ajustement"),
      QStringLiteral("Ramener la dette de ") + montants::formatFr(solde, 2) + QStringLiteral(" à ") +
          montants::formatFr(dette, 2) + QStringLiteral(" pour ") + enTexte::champ(r, "client") +
          QStringLiteral(" ?"),
      QStringLiteral("Non"), QStringLiteral("Oui, appliquer"), "attention");
  if (!self || !oui) co_return;
  if (feuille) feuille->close();
  co_await _adjustClient(r, dette);
}

QCoro::Task<> GestionClients::_adjustClient(Row r, double dette) {
  QPointer<GestionClients> self(this);
  try {
    co_await _service.ajuster(r, dette);
    if (!self) co_return;
    const double paye = lecteurNombre::champ(r, "montant_paye");
    lancerTache(_openPrintDialog1(enTexte::champ(r, "client"), dette + paye, paye, dette),
                QStringLiteral("Bordereau"));
    _showSnack(QStringLiteral("Dette ajustée."), theme::kVertSucces);
    co_await _fetchClients();
  } catch (const std::exception& e) {
    if (self) _showSnack(QStringLiteral("Erreur ajustement: ") + texteErreur(e), theme::kRougeErreur);
  }
}

QCoro::Task<> GestionClients::_openPrintDialog1(QString client, double total, double paye, double reste) {
  QPointer<GestionClients> self(this);
  QString echec;
  try {
    co_await ImpressionRoutee::layoutPdf(
        gestionClients::constructeurBordereau(BordereauClientDoc::lire(client, total, paye, reste)),
        UsageImpression::document, gestionClients::optionsBordereau());
  } catch (const std::exception& e) {
    echec = texteErreur(e);
  }
  if (self && !echec.isNull())
    co_await fc::informer(self.data(), QStringLiteral("erreurImpression"), QStringLiteral("Erreur"), echec,
                          QStringLiteral("OK"));
}

QCoro::Task<> GestionClients::_confirmerCloture(Row r) {
  QPointer<GestionClients> self(this);
  const QString client = enTexte::champ(r, "client");
  const bool oui = co_await fc::confirmer(
      this, QStringLiteral("annulerDette"), QStringLiteral("Annuler toute la dette"),
      QStringLiteral("Annuler TOUTE la dette de ") + client +
          QStringLiteral(" (toutes les factures) ?\n\nSolde actuel : ") +
          gestionClients::soldeActuel(gestionClients::dus(r, pref("devise"))) +
          QStringLiteral(
              ". Cette action solde toutes les dettes d'un seul coup et ne peut pas être défaite."),
      QStringLiteral("Retour"), QStringLiteral("Annuler la dette"), "danger");
  if (!self || !oui) co_return;
  co_await _annulerToutesDettes(r);
}

QCoro::Task<> GestionClients::_annulerToutesDettes(Row r) {
  QPointer<GestionClients> self(this);
  try {
    CreditService credit;
    co_await credit.annulerToutesLesDettes(enTexte::champ(r, "client"));
    if (!self) co_return;
    _showSnack(QStringLiteral("Toutes les dettes du client ont été annulées."), theme::kVertSucces);
    co_await _fetchClients();
  } catch (const std::exception& e) {
    if (self) _showSnack(QStringLiteral("Erreur annulation: ") + texteErreur(e), theme::kRougeErreur);
  }
}
