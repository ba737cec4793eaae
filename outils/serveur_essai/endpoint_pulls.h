#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class ServeurEssai;

// The stand-in's pull endpoints read the rows its push endpoint holds (auto_sync_lignes): every
// row received or received again takes the next number of a sequence, and a position is that
// number as a date and time counted from 2020-01-01 00:00:00, so positions sort as the sequence.
// A product that carries its device's opening balance (_base) is served with the server's figure:
// that balance moved by the branch's journal rows held, by the stock engine's rules.
namespace pulls_essai {
// Rows per table and page of the journal, product and reference answers (500 at first).
void setTaillePage(ServeurEssai& serveur, int taille);
// The columns that identify a row of the table in the reference answers (["iu"] at first).
void setIdentite(ServeurEssai& serveur, const QString& table, const QStringList& colonnes);
// Rows held as if a device had pushed them, each under its iu (its _cle member otherwise).
void deposer(ServeurEssai& serveur, const QString& table, const QList<QJsonObject>& lignes,
             const QString& idm = QStringLiteral("M1"), const QString& idSuc = QStringLiteral("S1"));
QString position(qint64 sequence);
}  // namespace pulls_essai
