/*
 * Runs an external printer script once per action and turns its JSON answer into a map or an
 * EtatImprimantes. The public operations fill an Options and pass it to _executer, which validates
 * it, starts the script through a launcher and reads the answer file. The launcher returns no
 * result, so a start that failed or ran out of time is noticed only through the missing file. The
 * launcher override, script folder and delays are shared by the whole process, and a change
 * applies to actions started afterwards.
 */
#include "impression/printer_services.h"

#include <qcoro/qcoroprocess.h>
#include <qcoro/qcorotimer.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <memory>

#include "impression/imprimantes_reseau.h"

#ifdef Q_OS_WIN
#include <shellapi.h>
#include <windows.h>
#endif

namespace {
// Empty by default, which makes _executer use lancerSysteme.
PrinterServices::Lanceur& lanceurEssai() {
  static PrinterServices::Lanceur l;
  return l;
}
QString& dossierScriptEssai() {
  static QString d;
  return d;
}
// Two minutes for an ordinary action and five for an elevated one. _executer copies the value into
// each launch, so a later change does not touch an action already running.
int delaiNormalMs = 120'000;
int delaiEleveMs = 300'000;

qint64 microsecondes() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Has the same shape as the script's own answer, so callers handle a local failure and a script
// failure alike.
QVariantMap echec(const QString& erreur) {
  return {{QStringLiteral("ok"), false}, {QStringLiteral("erreur"), erreur}};
}

QString cheminScript() {
  const QString dossier =
      dossierScriptEssai().isEmpty() ? QCoreApplication::applicationDirPath() : dossierScriptEssai();
#ifdef Q_OS_WIN
  return dossier + QStringLiteral("/imprimantes/imprimante-thermique.ps1");
#else
  return dossier + QStringLiteral("/imprimantes/imprimante-thermique");
#endif
}

#ifdef Q_OS_WIN
// Takes over the handle and closes it, so the caller must not use it afterwards. It polls with a
// zero wait and sleeps on a timer, which keeps the event loop running. After delaiMs it only stops
// waiting; the process is not ended.
QCoro::Task<> attendreProcessusEleve(HANDLE h, int delaiMs) {
  QElapsedTimer chrono;
  chrono.start();
  while (WaitForSingleObject(h, 0) == WAIT_TIMEOUT && chrono.elapsed() < delaiMs) {
    QTimer t;
    t.setSingleShot(true);
    t.start(100);
    co_await t;
  }
  CloseHandle(h);
}
#endif

}  // namespace

// Returns quietly in every case, whether the start was refused, the time ran out or the script
// ended. The caller learns the outcome from the answer file.
QCoro::Task<> PrinterServices::lancerSysteme(LancementScript l) {
#ifdef Q_OS_WIN
  if (l.eleve) {
    // The system's elevation call with the arguments quoted one by one: no command text is
    // built from the values.
    QStringList cites;
    for (const auto& a : l.arguments) cites << PrinterServices::citerWindows(a);
    // The structure below stores bare pointers, so both strings must stay alive in named variables
    // until the call returns.
    const std::wstring programme = l.programme.toStdWString();
    const std::wstring parametres = cites.join(QLatin1Char(' ')).toStdWString();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // Without this flag Windows gives back no process handle, and there would be nothing to wait
    // on.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = L"runas";
    info.lpFile = programme.c_str();
    info.lpParameters = parametres.c_str();
    info.nShow = SW_HIDE;
    // Declining the elevation prompt ends here. No answer file is written, and lireReponse turns
    // that into the refusal message.
    if (!ShellExecuteExW(&info) || !info.hProcess) co_return;
    co_await attendreProcessusEleve(info.hProcess, l.delaiMs);
    co_return;
  }
#endif
  // Outside Windows, eleve does not change how the process is started. The pointer lives in the
  // coroutine frame, so the process object survives each co_await.
  auto p = std::make_unique<QProcess>();
  p->setProcessChannelMode(QProcess::MergedChannels);
  // Both output channels are discarded, because the answer travels through the file only.
  p->setStandardOutputFile(QProcess::nullDevice());
  p->start(l.programme, l.arguments);
  if (!co_await qCoro(p.get()).waitForStarted(std::chrono::seconds(30))) co_return;
  const bool fini = co_await qCoro(p.get()).waitForFinished(std::chrono::milliseconds(l.delaiMs));
  // On a timeout the process is killed and given up to 5 seconds to end before its object is
  // destroyed. This last wait is a blocking one.
  if (!fini && p->state() != QProcess::NotRunning) {
    p->kill();
    p->waitForFinished(5000);
  }
}

namespace {
QString texte(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return {};
  return v.toString();
}

// USB001 passes, while "USB 1" is refused for its space.
const QRegularExpression& motifPort() {
  static const QRegularExpression r(QStringLiteral("^[A-Za-z0-9_.:-]+$"));
  return r;
}

// A leading dash could be read as an option name by the script. Control characters such as a
// newline are refused, and so are characters beyond U+FFFF, whose surrogate halves do not count as
// printable. An empty value passes, since the options are optional.
bool nomSur(const QString& v) {
  if (v.startsWith(QLatin1Char('-'))) return false;
  for (const QChar c : v)
    if (!c.isPrint()) return false;
  return true;
}

}  // namespace

// An empty launcher brings back the system start, just as an empty folder brings back the
// application's own.
void PrinterServices::definirLanceur(Lanceur lanceur) { lanceurEssai() = std::move(lanceur); }
void PrinterServices::definirDossierScript(const QString& dossier) { dossierScriptEssai() = dossier; }
void PrinterServices::definirDelais(int normalMs, int eleveMs) {
  delaiNormalMs = normalMs;
  delaiEleveMs = eleveMs;
}

// The type is checked first because toBool alone would also accept the number 1 or the text
// "true".
bool PrinterServices::vrai(const QVariant& v) { return v.typeId() == QMetaType::Bool && v.toBool(); }

// An argument without spaces, tabs or quotes is returned as it is, backslashes included. An empty
// one becomes a pair of quotes, otherwise it would vanish from the command line.
QString PrinterServices::citerWindows(const QString& a) {
  if (!a.isEmpty() && !a.contains(QLatin1Char(' ')) && !a.contains(QLatin1Char('\t')) &&
      !a.contains(QLatin1Char('"')))
    return a;
  QString r = QStringLiteral("\"");
  // Backslashes are counted rather than copied at once, because their meaning depends on the
  // character that follows them.
  int barres = 0;
  for (const QChar c : a) {
    if (c == QLatin1Char('\\')) {
      ++barres;
      continue;
    }
    if (c == QLatin1Char('"')) {
      // One backslash before a quote becomes three: two stand for the backslash itself and the
      // third escapes the quote.
      r += QString(barres * 2 + 1, QLatin1Char('\\'));
    } else {
      r += QString(barres, QLatin1Char('\\'));
    }
    barres = 0;
    r += c;
  }
  // Backslashes before the closing quote would escape it.
  r += QString(barres * 2, QLatin1Char('\\'));
  r += QLatin1Char('"');
  return r;
}

// Checks every option before building anything. An empty list means refusal, which is unambiguous
// because an accepted list has at least four entries. refus may be null when the message is not
// wanted.
QStringList PrinterServices::argumentsAction(const QString& action, const QString& sortie, const Options& o,
                                             QString* refus) {
  auto refuser = [&](const QString& m) {
    if (refus) *refus = m;
    return QStringList();
  };
  if (!o.modele.isEmpty() && !ModeleBrivex::de(o.modele))
    return refuser(QStringLiteral("Modèle d'imprimante inconnu."));
  if (!o.port.isEmpty() && !motifPort().match(o.port).hasMatch())
    return refuser(QStringLiteral("Nom de port invalide."));
  if (!o.adresse.isEmpty() && !ImprimantesReseau::adresseIpv4(o.adresse))
    return refuser(QStringLiteral("Adresse IPv4 invalide."));
  if (!o.protocole.isEmpty() && o.protocole != QStringLiteral("ipp") && o.protocole != QStringLiteral("raw"))
    return refuser(QStringLiteral("Protocole d'impression invalide."));
  if (!o.pilote.isEmpty() && o.pilote != QStringLiteral("auto") && o.pilote != QStringLiteral("pcl6") &&
      o.pilote != QStringLiteral("ps"))
    return refuser(QStringLiteral("Pilote d'imprimante invalide."));
  if (!nomSur(o.nom)) return refuser(QStringLiteral("Nom d'imprimante invalide."));
  if (!nomSur(o.fichier)) return refuser(QStringLiteral("Chemin de fichier invalide."));

  QStringList a{QStringLiteral("-Action"), action, QStringLiteral("-Sortie"), sortie};
  auto ajouter = [&](const char* option, const QString& valeur) {
    // An empty option is left out entirely instead of being sent with an empty value.
    if (!valeur.isEmpty()) a << QString::fromLatin1(option) << valeur;
  };
  ajouter("-Modele", o.modele);
  ajouter("-Port", o.port);
  ajouter("-Nom", o.nom);
  ajouter("-Pilote", o.pilote);
  ajouter("-Adresse", o.adresse);
  ajouter("-Protocole", o.protocole);
  // Zero is a real distance and is sent; a negative value means none was given.
  if (o.ecartMm >= 0) a << QStringLiteral("-EcartMm") << QString::number(o.ecartMm);
  ajouter("-Fichier", o.fichier);
  return a;
}

// Gives the script's map as it stands, or a failure map if the file is missing, unreadable, not
// JSON or not an object.
QVariantMap PrinterServices::lireReponse(const QString& fichier, bool eleve) {
  QFile f(fichier);
  if (!f.exists())
    return echec(eleve ? QStringLiteral("L'autorisation de Windows a été refusée : rien n'a été installé.")
                       : QStringLiteral("Le script d'imprimante n'a rien répondu."));
  if (!f.open(QIODevice::ReadOnly)) return echec(f.errorString());
  QByteArray octets = f.readAll();
  f.close();
  // Removed before parsing, so an answer that cannot be parsed is deleted too, and a second call
  // would find nothing.
  QFile::remove(fichier);
  QString t = QString::fromUtf8(octets).trimmed();
  while (t.startsWith(QChar(0xFEFF))) t = t.mid(1).trimmed();
  QJsonParseError e{};
  const QJsonDocument doc = QJsonDocument::fromJson(t.toUtf8(), &e);
  if (e.error != QJsonParseError::NoError) return echec(e.errorString());
  if (!doc.isObject()) return echec(QStringLiteral("La réponse du script n'est pas un objet JSON."));
  return doc.object().toVariantMap();
}

// Parameters are taken by value because the coroutine suspends: references to a caller's
// temporaries could dangle by the time it resumes.
QCoro::Task<QVariantMap> PrinterServices::_executer(QString action, Options options) {
  const QString script = cheminScript();
  if (!QFileInfo::exists(script))
    co_return echec(
        QStringLiteral("Les fichiers d'installation d'imprimante sont absents : réinstallez MERUVA."));
  // Owner-only folder of a random name: no other account can plant or read the answer.
  QTemporaryDir dossier(QDir::tempPath() + QStringLiteral("/meruva-XXXXXX"));
  // The folder and its contents are deleted when this object is destroyed at the end of the
  // coroutine, so the answer has to be read before then.
  if (!dossier.isValid()) co_return echec(dossier.errorString());
  const QString sortie = dossier.filePath(QStringLiteral("brivex_%1.json").arg(microsecondes()));
  QString refus;
  const QStringList args = argumentsAction(action, sortie, options, &refus);
  // A refused option ends the action before any process is started.
  if (args.isEmpty()) co_return echec(refus);

  LancementScript l;
  l.eleve = options.administrateur;
  l.delaiMs = l.eleve ? delaiEleveMs : delaiNormalMs;
#ifdef Q_OS_WIN
  // The interpreter is looked for under the system folder first; the bare name, left to the
  // system's search, is used only if that file does not exist.
  QString racine = qEnvironmentVariable("SystemRoot");
  if (racine.isEmpty()) racine = QStringLiteral("C:\\Windows");
  l.programme = racine + QStringLiteral("\\System32\\WindowsPowerShell\\v1.0\\powershell.exe");
  if (!QFileInfo::exists(l.programme)) l.programme = QStringLiteral("powershell");
  // -File comes last among PowerShell's own options, since everything after the script path is
  // handed to the script.
  l.arguments =
      QStringList{QStringLiteral("-NoProfile"), QStringLiteral("-ExecutionPolicy"), QStringLiteral("Bypass"),
                  QStringLiteral("-File"), QDir::toNativeSeparators(script)} +
      args;
#else
  l.programme = script;
  l.arguments = args;
#endif
  // A standard exception from the launcher becomes an ordinary failure map, so callers have one
  // kind of error to handle.
  try {
    if (lanceurEssai())
      co_await lanceurEssai()(l);
    else
      co_await PrinterServices::lancerSysteme(l);
  } catch (const std::exception& e) {
    co_return echec(QString::fromUtf8(e.what()));
  }
  co_return lireReponse(sortie, l.eleve);
}

// Lets a script that sends a single port as a bare object, not a list of one, still produce one
// entry.
QVariantList PrinterServices::_liste(const QVariant& valeur) {
  if (!valeur.isValid() || valeur.isNull()) return {};
  if (valeur.typeId() == QMetaType::QVariantList) return valeur.toList();
  return {valeur};
}

// Missing keys give empty texts, false flags or empty lists, never an error. It does not look at
// "ok", which detecter tests first.
EtatImprimantes PrinterServices::etatDepuis(const QVariantMap& r) {
  EtatImprimantes e;
  for (const auto& v : _liste(r.value(QStringLiteral("ports")))) {
    const QVariantMap m = v.toMap();
    PortUsb p;
    p.port = texte(m.value(QStringLiteral("port")));
    p.description = texte(m.value(QStringLiteral("description")));
    p.appareil = texte(m.value(QStringLiteral("appareil")));
    p.marque = texte(m.value(QStringLiteral("marque")));
    p.genre = texte(m.value(QStringLiteral("genre")));
    p.libre = vrai(m.value(QStringLiteral("libre")));
    p.estBrivex = vrai(m.value(QStringLiteral("brivex")));
    // Inside a port this key holds plain names, while the key of the same name at the top level
    // holds objects with a name and a port.
    for (const auto& n : _liste(m.value(QStringLiteral("imprimantes")))) p.imprimantes << texte(n);
    e.ports.push_back(p);
  }
  for (const auto& v : _liste(r.value(QStringLiteral("imprimantes")))) {
    const QVariantMap m = v.toMap();
    e.installees.push_back({texte(m.value(QStringLiteral("nom"))), texte(m.value(QStringLiteral("port")))});
  }
  for (const auto& v : _liste(r.value(QStringLiteral("toutes")))) {
    const QVariantMap m = v.toMap();
    ImprimanteWindows w;
    w.nom = texte(m.value(QStringLiteral("nom")));
    w.pilote = texte(m.value(QStringLiteral("pilote")));
    w.port = texte(m.value(QStringLiteral("port")));
    w.adresse = texte(m.value(QStringLiteral("adresse")));
    w.estBrivex = vrai(m.value(QStringLiteral("brivex")));
    w.reseau = vrai(m.value(QStringLiteral("reseau")));
    e.toutes.push_back(w);
  }
  e.spooler = texte(r.value(QStringLiteral("spooler")));
  e.impressionProtegee = vrai(r.value(QStringLiteral("impressionProtegee")));
  return e;
}

QCoro::Task<EtatImprimantes> PrinterServices::detecter() {
  const QVariantMap r = co_await _executer(QStringLiteral("detecter"), {});
  if (!vrai(r.value(QStringLiteral("ok")))) {
    EtatImprimantes e;
    e.erreur = texte(r.value(QStringLiteral("erreur")));
    // Guarantees a message on failure, so a failed detection can be told from one that found no
    // printer.
    if (e.erreur.isEmpty()) e.erreur = QStringLiteral("Détection impossible.");
    co_return e;
  }
  co_return etatDepuis(r);
}

namespace {
// Pairs a pointer to an Options field with its value, so each operation names only the fields it
// uses and the others keep their defaults.
PrinterServices::Options options(
    std::initializer_list<std::pair<QString PrinterServices::Options::*, QString>> valeurs,
    bool administrateur, int ecartMm = -1) {
  PrinterServices::Options o;
  for (const auto& [champ, valeur] : valeurs) o.*champ = valeur;
  o.administrateur = administrateur;
  o.ecartMm = ecartMm;
  return o;
}
using O = PrinterServices::Options;
}  // namespace

// Not a coroutine itself: it hands back the task of _executer, which owns copies of the values.
// The installs and the removal ask for elevation, and so get the longer delay.
QCoro::Task<QVariantMap> PrinterServices::installer(ModeleBrivex modele, QString port) {
  return _executer(QStringLiteral("installer"), options({{&O::modele, modele.code}, {&O::port, port}}, true));
}

// protocole must be "ipp", "raw" or empty; anything else gives a failure map and no process.
QCoro::Task<QVariantMap> PrinterServices::installerReseau(QString adresse, QString nom, QString protocole) {
  return _executer(QStringLiteral("installer-reseau"),
                   options({{&O::adresse, adresse}, {&O::nom, nom}, {&O::protocole, protocole}}, true));
}

// pilote must be "auto", "pcl6", "ps" or empty.
QCoro::Task<QVariantMap> PrinterServices::installerBureau(QString port, QString nom, QString pilote) {
  return _executer(QStringLiteral("installer-bureau"),
                   options({{&O::port, port}, {&O::nom, nom}, {&O::pilote, pilote}}, true));
}

QCoro::Task<QVariantMap> PrinterServices::supprimer(QString nom) {
  return _executer(QStringLiteral("supprimer"), options({{&O::nom, nom}}, true));
}

// Runs without elevation, like the two operations below, so no prompt appears and the shorter
// delay applies.
QCoro::Task<QVariantMap> PrinterServices::tester(ModeleBrivex modele) {
  return _executer(QStringLiteral("tester"), options({{&O::modele, modele.code}}, false));
}

QCoro::Task<QVariantMap> PrinterServices::avancerEtiquette(ModeleBrivex modele, int ecartMm) {
  return _executer(QStringLiteral("avancer"), options({{&O::modele, modele.code}}, false, ecartMm));
}

// Only the path is handed over, not the content, so the file must stay in place until the task has
// finished.
QCoro::Task<QVariantMap> PrinterServices::envoyerBrut(QString nom, QString fichier) {
  return _executer(QStringLiteral("envoyer-brut"), options({{&O::nom, nom}, {&O::fichier, fichier}}, false));
}
