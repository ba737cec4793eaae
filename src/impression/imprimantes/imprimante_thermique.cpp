// The printer script of Linux: the same actions, options and JSON answers as the Windows one,
// acting on CUPS, or on a state file when MERUVA_ETAT_IMPRIMANTES names one (tests).
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include "impression/modeles_brivex.h"
#include "impression/service_impression.h"

namespace {
using Options = QHash<QString, QString>;

// Actions that main leaves unanswered when the state file sets "eleveRefuse"; it consults the list
// only in state-file mode.
const QStringList kElevees{QStringLiteral("installer"), QStringLiteral("installer-reseau"),
                           QStringLiteral("installer-bureau"), QStringLiteral("supprimer")};

QJsonObject echec(const QString& m) { return {{"ok", false}, {"erreur", m}}; }

// The code is 0 for success, the program's own exit code otherwise, and -1 when it did not start,
// did not finish in time or crashed. In the first two of those cases the text is a French message
// instead of the program's output.
struct Sortie {
  int code = -1;
  QString texte;
};

// Blocks until the program ends. Arguments go to it as a list, without a shell, so a space or
// quote in a printer name stays part of that one argument.
Sortie executer(const QString& programme, const QStringList& args, const QString& fichierEntree = {}) {
  QProcess p;
  // With stderr merged in, the reason a failing command gives reaches the text, which resultat
  // turns into "erreur".
  p.setProcessChannelMode(QProcess::MergedChannels);
  if (!fichierEntree.isEmpty()) p.setStandardInputFile(fichierEntree);
  p.start(programme, args);
  if (!p.waitForStarted(10000)) return {-1, programme + QStringLiteral(" introuvable.")};
  if (!p.waitForFinished(60000)) {
    p.kill();
    // The kill is asynchronous; this wait lets the process end before its QProcess is destroyed.
    p.waitForFinished(5000);
    return {-1, programme + QStringLiteral(" ne répond pas.")};
  }
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromLocal8Bit(p.readAll()).trimmed()};
}

// The fields in ok are used on success only: code 0 with {"port": "p"} gives {"ok": true, "port":
// "p"}, while code 1 with the text "refus" gives {"ok": false, "erreur": "refus"}.
QJsonObject resultat(const Sortie& s, QJsonObject ok = {}) {
  if (s.code != 0)
    return echec(s.texte.isEmpty() ? QStringLiteral("Commande d'impression en échec.") : s.texte);
  ok.insert("ok", true);
  return ok;
}

// Lines "device for QUEUE: URI".
QList<std::pair<QString, QString>> files() {
  // The exit code is not looked at: when lpstat fails, its text has no matching line and the list
  // comes back empty.
  QList<std::pair<QString, QString>> r;
  // The name stops at the first colon and the rest is the URI, its own colons included: "device
  // for F1: a:b" gives "F1" and "a:b".
  static const QRegularExpression ligne(QStringLiteral("^device for ([^:]+): (.*)$"));
  for (const auto& l : executer("lpstat", {"-v"}).texte.split('\n')) {
    const auto m = ligne.match(l.trimmed());
    if (m.hasMatch()) r.append({m.captured(1), m.captured(2)});
  }
  return r;
}

// Reads the queues first, then the ports, and joins the two by comparing their URIs for equality.
// The result uses the keys that the state file may hold under the same names.
QJsonObject detecterCups() {
  QJsonArray toutes, brivex, ports;
  const auto liste = files();
  for (const auto& [nom, uri] : liste) {
    const bool estBrivex = nom.startsWith(QStringLiteral("BrivexPrinter"));
    // Prefix tests, so "ipp" also covers ipps and "http" covers https.
    const bool reseau = uri.startsWith("ipp") || uri.startsWith("socket") || uri.startsWith("http");
    toutes.append(
        QJsonObject{{"nom", nom}, {"port", uri}, {"pilote", ""}, {"brivex", estBrivex}, {"reseau", reseau}});
    if (estBrivex) brivex.append(QJsonObject{{"nom", nom}, {"port", uri}});
  }
  for (const auto& l : executer("lpinfo", {"-v"}).texte.split('\n')) {
    const auto parts = l.trimmed().split(' ');
    // Lines read "class uri". Only direct devices are kept, and a line such as "direct usb", a
    // backend with no device behind it, is dropped for its missing colon.
    if (parts.size() < 2 || parts[0] != QStringLiteral("direct") || !parts[1].contains(':')) continue;
    QJsonArray surPort;
    bool aBrivex = false;
    for (const auto& [nom, uri] : liste)
      if (uri == parts[1]) {
        surPort.append(nom);
        aBrivex = aBrivex || nom.startsWith(QStringLiteral("BrivexPrinter"));
      }
    // A port is free when no queue has its URI. With two queues on it, both names are listed, and
    // one Brivex queue is enough to mark the port.
    ports.append(QJsonObject{{"port", parts[1]},
                             {"description", parts[1]},
                             {"appareil", ""},
                             {"libre", surPort.isEmpty()},
                             {"brivex", aBrivex},
                             {"imprimantes", surPort}});
  }
  const bool actif = executer("lpstat", {"-r"}).texte.contains(QStringLiteral("is running"));
  return {{"ok", true},
          {"ports", ports},
          {"toutes", toutes},
          {"imprimantes", brivex},
          {"spooler", actif ? "Running" : "Stopped"},
          {"impressionProtegee", false}};
}

// The raw option makes CUPS pass the bytes on unfiltered. The name goes through fileCupsDe, as it
// does at installation, so that both reach the same queue.
QJsonObject envoyerCups(const QString& nom, const QString& fichier) {
  return resultat(executer("lp", {"-d", fileCupsDe(nom), "-o", "raw", "-t", "Meruva", fichier}));
}

QJsonObject cups(const QString& action, const Options& o) {
  if (action == "detecter") return detecterCups();
  if (action == "installer") {
    // The dereference relies on main, which refuses an unknown model for this action before
    // calling here.
    const QString nom = ModeleBrivex::de(o["Modele"])->nom();
    // The place of -E matters: after -p it enables the queue and lets it accept jobs, before it
    // lpadmin would read it as a request for encryption.
    return resultat(executer("lpadmin", {"-p", fileCupsDe(nom), "-E", "-v", o["Port"], "-m", "raw"}),
                    {{"port", o["Port"]}});
  }
  if (action == "installer-reseau" || action == "installer-bureau") {
    const bool reseau = action == "installer-reseau";
    // A desktop printer's port is taken as the URI unchanged. For a network one, "raw" gives a
    // socket URI on port 9100, and any other protocol, even none, gives IPP.
    const QString uri = !reseau                   ? o["Port"]
                        : o["Protocole"] == "raw" ? QStringLiteral("socket://%1:9100").arg(o["Adresse"])
                                                  : QStringLiteral("ipp://%1/ipp/print").arg(o["Adresse"]);
    const QString file = fileCupsDe(o["Nom"]);
    bool deja = false;
    for (const auto& f : files()) deja = deja || f.first == file;
    // A queue of that name is left as it is, whatever its URI, and lpadmin is not run.
    if (deja) return {{"ok", true}, {"imprimante", file}, {"deja", true}};
    // Decided on the URI and not on the action, so a desktop port whose URI is already IPP gets
    // the "everywhere" model too.
    const bool ipp = uri.startsWith("ipp");
    return resultat(executer("lpadmin", {"-p", file, "-E", "-v", uri, "-m", ipp ? "everywhere" : "raw"}),
                    {{"imprimante", file}, {"pilote", ipp ? "IPP Everywhere" : "raw"}, {"ipp", ipp}});
  }
  if (action == "supprimer") {
    const QString file = fileCupsDe(o["Nom"]);
    bool presente = false;
    for (const auto& f : files()) presente = presente || f.first == file;
    // Removing a queue that is not there counts as success, so the action can be repeated.
    if (!presente) return {{"ok", true}, {"absente", true}};
    return resultat(executer("lpadmin", {"-x", file}));
  }
  return echec(QStringLiteral("Action inconnue : ") + action);
}

// The state file: what a test set up, changed by the actions as CUPS would be.
QJsonObject etat(const QString& chemin, const QString& action, const Options& o, QJsonObject& e) {
  // Each action that gets here is logged with its options before it is carried out, so one that
  // then fails is in the journal as well.
  QJsonArray journal = e["journal"].toArray();
  QJsonObject trace{{"action", action}};
  for (auto it = o.begin(); it != o.end(); ++it) trace.insert(it.key(), it.value());
  if (action == "envoyer-brut") {
    QFile f(o["Fichier"]);
    // Hex, because a JSON string cannot hold arbitrary bytes: the two bytes 0x0A 0xFF are logged
    // as "0aff". An unreadable file logs an empty text.
    trace.insert("octets",
                 f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().toHex()) : QString());
  }
  journal.append(trace);
  e["journal"] = journal;
  QJsonArray toutes = e["toutes"].toArray();
  auto indice = [&](const QString& nom) {
    for (int i = 0; i < toutes.size(); ++i)
      if (toutes[i].toObject()["nom"].toString() == nom) return i;
    return -1;
  };
  QJsonObject r{{"ok", true}};
  if (action == "detecter") {
    // Only keys the state holds are copied, so a test can leave one out of the answer.
    for (const char* cle : {"ports", "toutes", "imprimantes", "spooler", "impressionProtegee"})
      if (e.contains(cle)) r.insert(cle, e[cle]);
  } else if (action == "installer" || action == "installer-reseau" || action == "installer-bureau") {
    const QString nom = action == "installer" ? ModeleBrivex::de(o["Modele"])->nom() : o["Nom"];
    const bool deja = indice(nom) >= 0;
    const bool ipp = action == "installer-reseau" && o["Protocole"] == "ipp";
    // Without a driver of their own, desktop printers get the system's universal ones.
    const QString pilote = action == "installer" ? QString()
                           : ipp                 ? QStringLiteral("IPP Everywhere")
                           : o["Pilote"] == "ps" ? QStringLiteral("Microsoft PS Class Driver")
                                                 : QStringLiteral("Microsoft PCL6 Class Driver");
    // Installing a name already present adds no second entry; the answer then differs by "deja",
    // except for "installer", which does not report it.
    if (!deja) {
      toutes.append(QJsonObject{{"nom", nom},
                                {"port", o.value("Port", o["Adresse"])},
                                {"adresse", o["Adresse"]},
                                {"pilote", pilote},
                                {"brivex", action == "installer"},
                                {"reseau", action == "installer-reseau"}});
      // A Brivex printer is listed under "toutes" and "imprimantes" alike, and the removal below
      // has to clear both.
      if (action == "installer") {
        QJsonArray installees = e["imprimantes"].toArray();
        installees.append(QJsonObject{{"nom", nom}, {"port", o["Port"]}});
        e["imprimantes"] = installees;
      }
    }
    r.insert(action == "installer" ? "port" : "imprimante", action == "installer" ? o["Port"] : nom);
    if (action != "installer") {
      r.insert("deja", deja);
      r.insert("pilote", pilote);
      r.insert("ipp", ipp);
    }
  } else if (action == "supprimer") {
    const int i = indice(o["Nom"]);
    if (i < 0)
      r.insert("absente", true);
    else
      toutes.removeAt(i);
    QJsonArray installees = e["imprimantes"].toArray();
    // Runs backwards because removeAt shifts the later entries down: after removing index 1, index
    // 0 is still the next one to look at.
    for (int j = int(installees.size()) - 1; j >= 0; --j)
      if (installees[j].toObject()["nom"].toString() == o["Nom"]) installees.removeAt(j);
    e["imprimantes"] = installees;
  } else if (action == "envoyer-brut") {
    if (indice(o["Nom"]) < 0) r = echec(QStringLiteral("Imprimante introuvable : ") + o["Nom"]);
  } else if (action == "avancer") {
    r.insert("mm", o["EcartMm"].toInt());
  } else if (action != "tester") {
    r = echec(QStringLiteral("Action inconnue : ") + action);
  }
  // The array was a copy, so additions and removals reach the saved state only through this
  // assignment.
  e["toutes"] = toutes;
  QFile f(chemin);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(QJsonDocument(e).toJson());
  return r;
}
}  // namespace

// Takes "-Key value" pairs and writes the JSON answer to the file named by -Sortie. The exit code
// tells only whether an answer could be handled: 2 for bad arguments, 3 for an unreadable state
// file, 4 for an output file that cannot be created. A refused action still exits with 0 and says
// so through "ok".
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  Options o;
  // "-Action detecter" becomes o["Action"] = "detecter". A last key without a value is ignored,
  // and a repeated key keeps its last value.
  for (int i = 0; i + 1 < args.size(); i += 2) {
    if (!args[i].startsWith('-')) return 2;
    o.insert(args[i].mid(1), args[i + 1]);
  }
  const QString action = o["Action"];
  const QString sortie = o["Sortie"];
  if (sortie.isEmpty()) return 2;

  const QString cheminEtat = qEnvironmentVariable("MERUVA_ETAT_IMPRIMANTES");
  QJsonObject reponse;
  const bool modeleValide = ModeleBrivex::de(o["Modele"]).has_value();
  const bool modeleRequis = action == "installer" || action == "tester" || action == "avancer";
  bool bom = false;
  bool objetNu = false;
  if (!cheminEtat.isEmpty()) {
    QFile f(cheminEtat);
    if (!f.open(QIODevice::ReadOnly)) return 3;
    QJsonObject e = QJsonDocument::fromJson(f.readAll()).object();
    // Closed here because etat reopens the same path to rewrite it.
    f.close();
    // Both silent cases exit with 0, without an output file and without a journal entry, as etat
    // has not run yet.
    if (e["muet"].toBool()) return 0;
    if (e["eleveRefuse"].toBool() && kElevees.contains(action)) return 0;
    bom = e["bom"].toBool();
    objetNu = e["objetNu"].toBool();
    reponse = modeleRequis && !modeleValide ? echec(QStringLiteral("Modèle d'imprimante inconnu."))
                                            : etat(cheminEtat, action, o, e);
  } else if (modeleRequis && !modeleValide) {
    reponse = echec(QStringLiteral("Modèle d'imprimante inconnu."));
  } else if (action == "envoyer-brut") {
    reponse = envoyerCups(o["Nom"], o["Fichier"]);
  } else {
    reponse = cups(action, o);
  }
  // Compact form is required by the replacement below, which looks for the compact text of the
  // ports array inside this one.
  QByteArray texte = QJsonDocument(reponse).toJson(QJsonDocument::Compact);
  // Some answers carry a one-element list as a bare object, as the Windows script's do.
  if (objetNu && reponse["ports"].toArray().size() == 1)
    texte.replace(QJsonDocument(reponse["ports"].toArray()).toJson(QJsonDocument::Compact),
                  QJsonDocument(reponse["ports"].toArray()[0].toObject()).toJson(QJsonDocument::Compact));
  QFile f(sortie);
  // NewOnly refuses an existing file, so the caller must name a path that does not exist yet.
  if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return 4;
  if (bom) f.write("\xEF\xBB\xBF");
  f.write(texte);
  return 0;
}
