/*
 * Records a worker's arrival or departure from a scanned card, on the server or in the local
 * database according to a preference. A press on the main button runs _scan(), which opens the
 * scanner page and waits for its code, then traiter() does the recording and sets the message.
 * What the widgets show of the scan comes from _type, _occupe, _message and _succes, so a change
 * to these is followed by afficher(). Both coroutines can outlive the screen while suspended,
 * hence the QPointer tested after their waits before members are touched.
 */
#include "secteurs/personnel/presence_scan_travailleur_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "secteurs/personnel/api_presence_travailleur.h"
#include "secteurs/personnel/page_presence.h"
#include "secteurs/personnel/personnel_service.h"
#include "secteurs/personnel/presence_qr.h"
#include "secteurs/personnel/regle_presence.h"
#include "ui/anneau.h"
#include "ui/attente_page.h"
#include "ui/barre_titre.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace presenceScanTravailleurScreen {
namespace {
const QString kContexte = QStringLiteral("Scanner un travailleur");

QLabel* etiquette(const QString& t, QWidget* parent, const char* nom, const char* role = nullptr) {
  QLabel* l = libelle::enveloppe(t, parent, role);
  l->setObjectName(QString::fromLatin1(nom));
  return l;
}

// A departure is worded "Retour" on the buttons, while the online result message says "Départ" for
// the same kind.
QString libelleType(const QString& type) {
  return type == QLatin1String("arrivee") ? QStringLiteral("Arrivée") : QStringLiteral("Retour");
}

// The gap of an early class loses its sign when it is a whole number.
QString ecartSansSigne(const QString& t) {
  // "-5" gives "5"; a text that is not a whole number, such as "-5.5" or an empty one, comes back
  // unchanged.
  bool ok = false;
  const qlonglong n = t.toLongLong(&ok);
  return ok ? QString::number(n < 0 ? -n : n) : t;
}

// Built outside the coroutine: GCC 12 rejects brace lists of pairs inside a co_await.
ChampsFormulaire champsScan(const QString& idm, const QString& suc, const QString& code, const QString& type,
                            const QString& heure, const QString& date) {
  // The scanned code travels as "matricule"; the time and date are the terminal's own, formatted
  // by the caller.
  return {{QStringLiteral("idm"), idm},        {QStringLiteral("id_suc"), suc},
          {QStringLiteral("matricule"), code}, {QStringLiteral("type"), type},
          {QStringLiteral("heure"), heure},    {QStringLiteral("date_presence"), date}};
}
}  // namespace
}  // namespace presenceScanTravailleurScreen

PresenceScanTravailleurScreen::PresenceScanTravailleurScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PresenceScanTravailleurScreen"));
  // Needed before the widgets: the line about the mode further down is worded from _enLigne and is
  // not rewritten later.
  _load();
  auto* racine = disposition::colonne(this, {}, 0);
  racine->addWidget(barreTitre(this, QStringLiteral("Scanner un travailleur")));

  const PagePresence page = pagePresence(this, 460);
  QWidget* colonne = page.colonne;
  QVBoxLayout* v = page.v;
  _heure = presenceScanTravailleurScreen::etiquette({}, colonne, "heureScan");
  _heure->setAlignment(Qt::AlignCenter);
  _heure->setStyleSheet(QStringLiteral("font-size: 48px; font-weight: bold;"));
  v->addWidget(_heure);
  _date = presenceScanTravailleurScreen::etiquette({}, colonne, "dateScan", "discret");
  _date->setAlignment(Qt::AlignCenter);
  v->addWidget(_date);
  v->addSpacing(8);
  v->addWidget(presenceScanTravailleurScreen::etiquette(QStringLiteral("Choisissez le type de pointage :"),
                                                        colonne, "consigneType"));
  auto* types = new QHBoxLayout;
  _arrivee = _typeBtn(QStringLiteral("arrivee"), QStringLiteral("Arrivée"), QStringLiteral("⇥"));
  _depart = _typeBtn(QStringLiteral("depart"), QStringLiteral("Retour"), QStringLiteral("⇤"));
  types->addWidget(_arrivee);
  types->addWidget(_depart);
  v->addLayout(types);

  _scanner = new QPushButton(colonne);
  _scanner->setObjectName(QStringLiteral("scanner"));
  _scanner->setProperty("role", "primaire");
  // A push button's size hint counts its own text and icon, not a layout placed inside it, so the
  // height has to be given.
  _scanner->setFixedHeight(120);
  // The button has no text of its own, only child labels, so assistive tools need this name.
  _scanner->setAccessibleName(QStringLiteral("Scanner la carte"));
  auto* ls = new QVBoxLayout(_scanner);
  ls->setSpacing(6);
  _anneau = new Anneau(36, _scanner);
  _anneau->setCouleur(Qt::white);
  // The ring and the icon with its label share the button's centre; afficher() shows one or the
  // other according to _occupe.
  _anneau->hide();
  ls->addStretch();
  ls->addWidget(_anneau, 0, Qt::AlignCenter);
  _iconeScanner = presenceScanTravailleurScreen::etiquette(QStringLiteral("⌗"), _scanner, "iconeScanner");
  _iconeScanner->setStyleSheet(QStringLiteral("font-size: 36px; font-weight: bold; color: white;"));
  _libelleScanner = presenceScanTravailleurScreen::etiquette({}, _scanner, "libelleScanner");
  _libelleScanner->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; color: white;"));
  for (QLabel* l : {_iconeScanner, _libelleScanner}) {
    l->setAlignment(Qt::AlignCenter);
    // Without this the labels would take the mouse, and a press on the text would have to reach
    // the button by another way.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    ls->addWidget(l);
  }
  ls->addStretch();
  // The click starts a coroutine and returns; lancerTache takes charge of the running task.
  connect(_scanner, &QPushButton::clicked, this,
          [this] { lancerTache(_scan(), presenceScanTravailleurScreen::kContexte); });
  v->addWidget(_scanner);

  _boite = surface::cadre(colonne, "etat", QStringLiteral("boiteMessage"));
  auto* lb = disposition::ligne(_boite, {12, 10, 12, 10});
  _iconeMessage = presenceScanTravailleurScreen::etiquette({}, _boite, "iconeMessage", "etat-texte");
  _iconeMessage->setWordWrap(false);
  QFont fi = _iconeMessage->font();
  fi.setPixelSize(22);
  _iconeMessage->setFont(fi);
  _texteMessage = presenceScanTravailleurScreen::etiquette({}, _boite, "messageScan", "etat-texte");
  // The user can select the message with the mouse, for instance to copy an error.
  _texteMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lb->addWidget(_iconeMessage, 0, Qt::AlignTop);
  lb->addWidget(_texteMessage, 1);
  _boite->hide();
  v->addWidget(_boite);
  auto* mode = presenceScanTravailleurScreen::etiquette(
      _enLigne ? QStringLiteral("Mode en ligne : enregistrement sur le serveur.")
               : QStringLiteral("Mode hors-ligne : enregistrement local (SQLite)."),
      colonne, "modeScan", "petit");
  mode->setAlignment(Qt::AlignCenter);
  v->addWidget(mode);
  v->addStretch();
  racine->addWidget(page.defile, 1);

  _minuterie = secondeVisible(this, [this] { tic(); });
  clavier::actionPrincipale(this, _scanner);
  clavier::retour(this);
  clavier::premierFocus(this, _scanner);
  // Both calls touch widgets created above, so they close the constructor: one fills the clock,
  // the other puts the buttons and the message box in their starting state.
  tic();
  afficher();
}

void PresenceScanTravailleurScreen::_load() {
  const PreferencesStore& p = PreferencesStore::instance();
  _idm = p.texte(QStringLiteral("idm"));
  _idSuc = p.texte(QStringLiteral("idsuc"));
  // Only the exact value "oui" selects the server; a missing or different value means the local
  // database.
  _enLigne = p.texte(QStringLiteral("internet_only")) == QLatin1String("oui");
}

QPushButton* PresenceScanTravailleurScreen::_typeBtn(const QString& type, const QString& label,
                                                     const QString& icone) {
  // Created without a parent: the button is adopted by the page when its row is added to the
  // page's layout.
  auto* b = new QPushButton(icone + QStringLiteral("  ") + label);
  b->setObjectName(QStringLiteral("type_") + type);
  b->setAccessibleName(label);
  b->setMinimumHeight(48);
  // The kind is captured by copy, because the reference parameter is gone by the time of a click.
  connect(b, &QPushButton::clicked, this, [this, type] { setType(type); });
  return b;
}

// The value is not checked. Anything other than "arrivee" is shown as a departure by afficher()
// and travels as it is with the next scan. A scan already under way keeps the kind it started
// with.
void PresenceScanTravailleurScreen::setType(const QString& type) {
  _type = type;
  afficher();
}

void PresenceScanTravailleurScreen::tic() {
  const QDateTime m = horloge::maintenant();
  _heure->setText(m.toString(formatsDate::kHeureSecondes));
  _date->setText(formatsDate::jourNomme(m.date()));
}

// Rebuilds the whole visible state from the members, so it can be called at any time and any
// number of times. The previous message is not cleared when a scan starts: it stays visible beside
// the ring until the new result replaces it.
void PresenceScanTravailleurScreen::afficher() {
  const bool arrivee = _type == QLatin1String("arrivee");
  theme::marquer(_arrivee, "role", arrivee ? "primaire" : "secondaire");
  theme::marquer(_depart, "role", arrivee ? "secondaire" : "primaire");
  _anneau->setVisible(_occupe);
  _scanner->setEnabled(!_occupe);
  _iconeScanner->setVisible(!_occupe);
  _libelleScanner->setVisible(!_occupe);
  _libelleScanner->setText(QStringLiteral("Scanner la carte (") +
                           presenceScanTravailleurScreen::libelleType(_type) + QLatin1Char(')'));
  _boite->setVisible(!_message.isEmpty());
  if (!_message.isEmpty()) {
    theme::marquer(_boite, "genre", _succes ? "succes" : "erreur");
    _iconeMessage->setText(_succes ? QStringLiteral("✔") : QStringLiteral("⚠"));
    _texteMessage->setText(_message);
  }
}

// The busy flag is only tested here, not set: traiter() sets it once a code is in hand. Setting it
// here would make traiter() return at once, since it begins with the same test.
QCoro::Task<> PresenceScanTravailleurScreen::_scan() {
  if (_occupe) co_return;
  QPointer<PresenceScanTravailleurScreen> self(this);
  // The wait lasts as long as the scanner page is open, and this screen may be destroyed
  // meanwhile.
  const QVariant lu =
      co_await attentePage::pousserEtAttendreReponse(Navigateur::de(this), QStringLiteral("ScannerScreen"));
  if (!self) co_return;
  const QString code = lu.toString().trimmed();
  // No code, as when the page is left without a reading, ends quietly: no message, and resultats()
  // does not move.
  if (code.isEmpty()) co_return;
  co_await traiter(code);
}

// For kind "arrivee", status "retard", gap "12", name "X" and time "08:12" the text is "Arrivée de
// X à 08:12 — en retard de 12 min." An unknown or missing status simply adds no note.
QString PresenceScanTravailleurScreen::messageEnLigne(const QJsonObject& o, const QString& type) {
  const QString statut = serveur::texte(o.value(QStringLiteral("statut")));
  const QString ecart = serveur::texte(o.value(QStringLiteral("ecart")));
  QString note;
  if (statut == QLatin1String("retard"))
    note = QStringLiteral(" — en retard de ") + ecart + QStringLiteral(" min");
  else if (statut == QLatin1String("avance"))
    note = QStringLiteral(" — en avance de ") + presenceScanTravailleurScreen::ecartSansSigne(ecart) +
           QStringLiteral(" min");
  else if (statut == QLatin1String("anticipe"))
    note = QStringLiteral(" — départ anticipé de ") + presenceScanTravailleurScreen::ecartSansSigne(ecart) +
           QStringLiteral(" min");
  return (type == QLatin1String("arrivee") ? QStringLiteral("Arrivée") : QStringLiteral("Départ")) +
         QStringLiteral(" de ") + serveur::texte(o.value(QStringLiteral("nom"))) + QStringLiteral(" à ") +
         serveur::texte(o.value(QStringLiteral("heure"))) + note + QLatin1Char('.');
}

// The code is taken by value, so it lives in the coroutine's frame and survives the waits whatever
// the caller does with its own string.
QCoro::Task<> PresenceScanTravailleurScreen::traiter(QString code) {
  if (_occupe) co_return;
  QPointer<PresenceScanTravailleurScreen> self(this);
  code = code.trimmed();
  if (code.isEmpty()) co_return;
  // Set before the first wait: a second call made meanwhile returns at the top, and afficher()
  // disables the button.
  _occupe = true;
  afficher();
  QString message;
  bool succes = false;
  // The kind and the moment are fixed here, before any wait. Pressing the other button or a slow
  // answer then changes neither what is recorded nor how it is worded.
  const QString type = _type;
  const QDateTime maintenant = horloge::maintenant();
  const QString heure = maintenant.toString(formatsDate::kHeure);
  const QString date = maintenant.toString(formatsDate::kJourStocke);
  try {
    if (_enLigne) {
      const ChampsFormulaire champs =
          presenceScanTravailleurScreen::champsScan(_idm, _idSuc, code, type, heure, date);
      const QJsonObject o = co_await apiPresence::poster(QStringLiteral("scan_checkin_presence"), champs,
                                                         apiPresence::kDelaiScanMs);
      if (!self) co_return;
      if (serveur::status(o)) {
        succes = true;
        message = messageEnLigne(o, type);
      } else {
        // A refusal may come without a message or with a null one, and then gets the default
        // wording. A number, an object or another type is treated as an unreadable answer: the
        // throw lands in the catch below.
        const QJsonValue m = o.value(QStringLiteral("message"));
        if (!m.isUndefined() && !m.isNull() && !m.isString())
          throw ErreurMeruva(QStringLiteral("Réponse du serveur illisible"));
        message = m.toString();
        if (message.isEmpty()) message = QStringLiteral("Pointage impossible.");
      }
    } else {
      // The code and the firm are bound as parameters, so a scanned text cannot alter the query.
      // Both must match, and a card of another firm reads as not found.
      const Rows t = DatabaseService::instance().rawQuery(
          QStringLiteral(
              "SELECT iu, nom, telephone FROM travailleurs WHERE iu=? AND idm=? AND status='0' LIMIT 1"),
          {code, _idm});
      if (t.isEmpty()) {
        message = QStringLiteral("Matricule introuvable dans la base locale.");
      } else {
        // The braces fill the fields by position, so their order must follow that of Pointage.
        Pointage p{t.first(), type, date, heure, QStringLiteral("qr_app"), _idm, _idSuc};
        const ResultatPointage r = co_await ReglePresence::enregistrer(p);
        if (!self) co_return;
        // A refusal of the rule reads as a success here: the worker is known and pointed.
        succes = true;
        message = ReglePresence::messageScan(r, t.first().value(QStringLiteral("nom")).toString());
      }
    }
  } catch (const std::exception& e) {
    if (!self) co_return;
    // An exception may come after success was set, for example while the message is being worded,
    // so the flag is taken back.
    succes = false;
    message = QStringLiteral("Erreur : ") + texteErreur(e);
  }
  // Success, refusal and error all meet here, which is what frees the button again. The counter
  // goes up once per handled code, after the message and its outcome are in place; only a
  // destroyed screen skips this.
  _message = message;
  _succes = succes;
  _occupe = false;
  ++_resultats;
  afficher();
}
