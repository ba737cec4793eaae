#pragma once

#include <QHash>
#include <QSet>
#include <QStringList>
#include <functional>

#include "core/avis_ecriture.h"
#include "core/registre_sync.h"
#include "deux_postes_cles.h"
#include "sync/pull_registry.h"

// A sector's first device, driven through the services its screens call, and the firm's second device
// after one reception. The tables are found by what the writes touched, never listed: each one is
// synchronised for the sector or kept on the device for a reason given below, and every row the
// first device sends is on the second.
namespace secondPoste {

// Written by screens, kept on the device that wrote them.
inline const QHash<QString, QString>& tablesDuPoste() {
  static const QHash<QString, QString> t{
      {QStringLiteral("stock_ecarts"), QStringLiteral("the device's own count against its own journal")},
      {QStringLiteral("login"), QStringLiteral("who signed in on this device")},
      {QStringLiteral("succursal"), QStringLiteral("made and numbered by the server, which sends it back")},
      {QStringLiteral("parts_paiements_abonnes"),
       QStringLiteral("names its lines by this device's ids; another device undoes a payment by the lines "
                      "that name it")},
  };
  return t;
}

// Device-local by nature: the engine's own state, search indexes, and rows waiting for the server.
inline bool parNature(const QString& table) {
  return table.startsWith(QLatin1String("_meruva_")) || table.startsWith(QLatin1String("sqlite_")) ||
         table.contains(QLatin1String("_recherche")) || table.endsWith(QLatin1String("_attente"));
}

inline const FicheSync* fiche(const QString& table) {
  for (const FicheSync& s : registreSync::specs())
    if (s.table == table) return &s;
  return nullptr;
}

inline bool recue(const QString& table) {
  for (const PullSpec& p : PullRegistry::journalPour(QString()))
    if (p.table == table) return true;
  for (const PullSpec& p : PullRegistry::_references())
    if (p.table == table) return true;
  return false;
}

}  // namespace secondPoste

class SecondPosteEntier : public DeuxPostesCles {
 protected:
  // On device A of `secteurEssai`: `ecrire` drives the services, the tables it writes are noted, then
  // A pushes.
  void ecrireSurA(const QString& secteurEssai, const std::function<void()>& ecrire) {
    _secteurEssai = secteurEssai;
    posteA();
    secteur(secteurEssai);
    const auto noter = [this](const QString& t) {
      if (!t.isEmpty()) _ecrites.insert(t);
    };
    // The engine still hears every write, as it does at run time.
    base().setNotifieurEcriture([noter](const QString& t) {
      noter(t);
      AutoSyncService::instance().notifyWrite(t);
    });
    const QMetaObject::Connection travailleurs =
        QObject::connect(&AvisEcriture::instance(), &AvisEcriture::ecriture, noter);
    ecrire();
    epuiserEvenements();
    QObject::disconnect(travailleurs);
    base().setNotifieurEcriture([](const QString& t) { AutoSyncService::instance().notifyWrite(t); });
    verifierTables();
    for (const QString& t : std::as_const(_ecrites))
      if (registreSync::contient(t) && secondPoste::recue(t)) _clesA.insert(t, clesEnvoyees(t));
    synchroniser();
  }

  // Device B's one reception: it holds every row A sent.
  void verifierSurB() {
    posteB();
    secteur(_secteurEssai);
    recevoir();
    for (auto it = _clesA.cbegin(); it != _clesA.cend(); ++it) {
      const QStringList surB = clesEnvoyees(it.key());
      const QSet<QString> b(surB.cbegin(), surB.cend());
      QStringList manquantes;
      for (const QString& k : *it)
        if (!b.contains(k)) manquantes << k;
      EXPECT_TRUE(manquantes.isEmpty())
          << it.key().toStdString() << " : " << manquantes.size() << " ligne(s) absente(s) du second poste";
    }
  }

  const QSet<QString>& tablesEcrites() const { return _ecrites; }
  const QHash<QString, QStringList>& clesA() const { return _clesA; }

 private:
  void verifierTables() {
    for (const QString& t : std::as_const(_ecrites)) {
      if (secondPoste::parNature(t) || secondPoste::tablesDuPoste().contains(t)) continue;
      const FicheSync* f = secondPoste::fiche(t);
      if (!f)
        ADD_FAILURE() << "Table écrite par les écrans, ni synchronisée ni propre au poste : "
                      << t.toStdString();
      else if (!f->applicable(_secteurEssai))
        ADD_FAILURE() << "Table synchronisée pour d'autres secteurs seulement : " << t.toStdString();
    }
  }

  // The keys of the rows the registry sends.
  static QStringList clesEnvoyees(const QString& table) {
    const FicheSync* f = secondPoste::fiche(table);
    QString sql = QStringLiteral("SELECT iu FROM ") + table;
    if (f && !f->extraWhere.isEmpty()) sql += QStringLiteral(" WHERE ") + f->extraWhere;
    QStringList l;
    for (const Row& r : base().rawQuery(sql)) l << r.value(QStringLiteral("iu")).toString();
    return l;
  }

  QString _secteurEssai;
  QSet<QString> _ecrites;
  QHash<QString, QStringList> _clesA;
};
