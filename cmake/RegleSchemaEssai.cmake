# Shows that RegleSchema.cmake holds: the steps' own files, reads of the schema and the allowed lines pass,
# and each statement or helper call, written alone into a small tree (joined literals, lower case, a
# break between its words), fails naming its file, line and words.
#   cmake -DDOSSIER=<scratch folder> -P RegleSchemaEssai.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RegleCommune.cmake)
set(essai_rs "${CMAKE_CURRENT_LIST_DIR}/RegleSchema.cmake")
if(NOT DOSSIER)
  message(FATAL_ERROR "DOSSIER manquant")
endif()
set(racine "${DOSSIER}/arbre_schema")

function(essai_rs_verifier attendu_ok motif)
  regle_essai_verifier("${essai_rs}" ${attendu_ok} "${motif}"
                       DEFINITIONS "RACINE=${racine}" "PERMIS=${racine}/permis.txt"
                       SAIN "Code sain refusé" FAUTIF "Schéma hors des étapes accepté")
endfunction()

function(essai_rs_arbre_sain)
  file(REMOVE_RECURSE "${racine}")
  file(WRITE "${racine}/src/core/schema/etape_9.cpp"
       "void MigrationV9::upgrade(Executor& db) {\n  db.execute(QStringLiteral(\"ALTER TABLE ventes ADD COLUMN x TEXT\"));\n  creerIndexesSchema(db, kIndex, 9);\n}\n")
  file(WRITE "${racine}/src/vente/lecture.cpp"
       "// CREATE TABLE in a comment is read by people only\nRows r = db.rawQuery(QStringLiteral(\"SELECT sql FROM sqlite_master WHERE type = 'table'\"));\nQString t = QStringLiteral(\"TABLE des ventes\");\nQString c = QStringLiteral(\"CREATED\");\n")
  file(WRITE "${racine}/src/etiquettes/autre_base.cpp" "b.execute(QStringLiteral(\"CREATE TABLE IF NOT EXISTS brx (id)\"));\n")
  file(WRITE "${racine}/permis.txt" "src/etiquettes/autre_base.cpp|CREATE TABLE IF NOT EXISTS brx|its own database file\n")
endfunction()

essai_rs_arbre_sain()
essai_rs_verifier(TRUE "")

set(cas
    "src/a.cpp#db.execute(QStringLiteral(\"CREATE INDEX IF NOT EXISTS i ON t (a)\"))~#src/a.cpp:1: « CREATE INDEX »"
    "src/b.cpp#\\n  db.execute(\"alter table ventes add column x\")~#src/b.cpp:2: « ALTER TABLE »"
    "src/c.cpp#db.execute(QStringLiteral(\"ALTER \")\\n  + QStringLiteral(\"TABLE ventes ADD x\"))~#src/c.cpp:1: « ALTER TABLE »"
    "src/d.cpp#const char* s =\\n    \"CREATE \"\\n    \"TABLE t (id)\"~#src/d.cpp:2: « CREATE TABLE »"
    "src/e.cpp#e.execute(QStringLiteral(\"CREATE UNIQUE INDEX u ON t (a)\"))~#src/e.cpp:1: « CREATE UNIQUE INDEX »"
    "src/f.cpp#t.execute(QStringLiteral(\"DROP TABLE IF EXISTS x_new\"))~#src/f.cpp:1: « DROP TABLE »"
    "src/g.cpp#db.execute(QStringLiteral(\"CREATE TRIGGER t AFTER INSERT ON v BEGIN SELECT 1~ END\"))~#src/g.cpp:1: « CREATE TRIGGER »"
    "src/h.cpp#  ajouterColonneSchema(db, QStringLiteral(\"ventes\"), QStringLiteral(\"x\"), QStringLiteral(\"TEXT\"))~#src/h.cpp:1: « ajouterColonneSchema »"
    "src/i.cpp#  MigrationService::addColumnIfNotExists(db, t, c, ty)~#src/i.cpp:1: « addColumnIfNotExists »"
    "src/etiquettes/autre_base.cpp#b.execute(QStringLiteral(\"CREATE INDEX IF NOT EXISTS idx_brx ON brx (id)\"))~#src/etiquettes/autre_base.cpp:1: « CREATE INDEX »")
regle_essai_cas(RACINE "${racine}" PREPARER essai_rs_arbre_sain VERIFIER essai_rs_verifier SEPARATEUR "#" CAS ${cas})
message(STATUS "Schéma : le code sain passe, chaque instruction hors des étapes est nommée")
