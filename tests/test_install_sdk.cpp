// The SDK as an installed CMake package: `cmake --install --component dev`
// into a temporary prefix, then the sample module built out of tree against
// it with find_package(Tronvel 0.3) alone, and the result loaded as the
// shell loads a module.
#include <tronvel/module_sdk.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QPluginLoader>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Installs the dev component of the shell's build into a temporary prefix, then uses CMake against
// that prefix to learn which requested versions the package accepts, whether the sample module
// builds and loads, and whether a newly started module builds, passes its test and installs. CMake
// is run through one helper, which hands back the exit code and the merged log, so a failed check
// can print the log. The work folder and the prefix are shared: initTestCase() fills them before
// the tests run, and QtTest runs none of them if it fails or skips. Each test keeps its sources in
// a subfolder of its own.
struct Run {
    // Stays -1 when the program does not start, is killed or crashes, so a check for code 0
    // refuses all three.
    int code = -1;
    QString output;
};

// Minutes at most: a configure and a build of one small module.
Run cmake(const QStringList& args, const QString& folder, int timeout_ms = 240000,
          const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    // Callers that pass no environment get the one of the test process.
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    // CMake prints its errors on standard error; merged, they end up in Run::output beside the
    // rest of the log.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(TRONVEL_CMAKE_COMMAND), args);
    Run run;
    // Not started within ten seconds: the caller gets code -1 and an empty output.
    if (!p.waitForStarted(10000)) return run;
    // On a timeout the process is killed and waited for once more, so that it has ended before its
    // output and exit status are read. A killed process counts as crashed, which leaves the code
    // at -1 while the log so far is kept.
    if (!p.waitForFinished(timeout_ms)) {
        p.kill();
        p.waitForFinished(5000);
    }
    run.output = QString::fromUtf8(p.readAll());
    // exitCode() means something only after a normal exit, hence the check before it is copied.
    if (p.exitStatus() == QProcess::NormalExit) run.code = p.exitCode();
    return run;
}

// Creates the parent folders first, as QFile::open() does not. True only when the whole text was
// accepted; the file is flushed and closed on return, before a caller starts CMake on it.
bool write_file(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// The generator and compiler of the shell's own build, so the sample is
// built the way a module author on this machine would.
QStringList toolchain() {
    // The compiler path is joined to its option by the preprocessor, so TRONVEL_CXX_COMPILER has
    // to be a string literal. The list is appended to the arguments of each configure run below.
    return {QStringLiteral("-G"), QStringLiteral(TRONVEL_CMAKE_GENERATOR),
            QStringLiteral("-DCMAKE_CXX_COMPILER=" TRONVEL_CXX_COMPILER),
            QStringLiteral("-DCMAKE_BUILD_TYPE=Release")};
}

}  // namespace

class TestInstallSdk : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void version_is_checked_data();
    void version_is_checked();
    void sample_module_builds_against_installed_sdk();
    void new_module_builds_tests_and_installs();

private:
    // Deleted with its whole content when the test object goes.
    QTemporaryDir work_;
    // A folder inside work_, set by initTestCase(); the tests pass it on as CMAKE_PREFIX_PATH.
    QString prefix_;
};

// Missing tools skip the tests, while an install that goes wrong fails them with the log of the
// run.
void TestInstallSdk::initTestCase() {
    if (!QFileInfo::exists(QStringLiteral(TRONVEL_CMAKE_COMMAND)))
        QSKIP("no cmake to install and build with");
    // `cmake --install` runs this generated script, so without it there is nothing to install
    // from.
    if (!QFileInfo::exists(QStringLiteral(TRONVEL_BINARY_DIR "/cmake_install.cmake")))
        QSKIP("the build folder has no install rules");
    QVERIFY(work_.isValid());
    prefix_ = work_.filePath(QStringLiteral("prefix"));
    const Run install = cmake(
        {QStringLiteral("--install"), QStringLiteral(TRONVEL_BINARY_DIR),
         QStringLiteral("--prefix"), prefix_, QStringLiteral("--component"), QStringLiteral("dev")},
        work_.path());
    QVERIFY2(install.code == 0, qPrintable(install.output));

    // The dev component is the SDK alone: no program, no modules.
    QDirIterator it(prefix_, QDir::Files, QDirIterator::Subdirectories);
    // Paths are kept relative to the prefix, which lets them be compared with the fixed names
    // below.
    QStringList files;
    while (it.hasNext()) files << QDir(prefix_).relativeFilePath(it.next());
    QStringList wanted{QStringLiteral("include/tronvel/module_sdk.h"),
                       QStringLiteral("include/tronvel/fake_host.h")};
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The author's documents and the starter command.
    wanted << QStringLiteral("share/doc/tronvel-dev/modules.md")
           << QStringLiteral("share/doc/tronvel-dev/examples/example_module/CMakeLists.txt")
           << QStringLiteral("share/doc/tronvel-dev/examples/example_module/module.json")
           << QStringLiteral("share/doc/tronvel-dev/copyright")
           << QStringLiteral("bin/tronvel-new-module");
#endif
    // The message carries the full listing, so a file installed in another folder can be spotted
    // at once.
    for (const QString& file : wanted)
        QVERIFY2(files.contains(file),
                 qPrintable(file + QStringLiteral(" not in\n") + files.join('\n')));
    // The reverse check, that nothing else slipped in. The pattern has its slash on purpose:
    // share/doc/tronvel-dev/modules.md and examples/example_module/ pass, a file inside a folder
    // named modules does not.
    for (const QString& f : files) {
        QVERIFY2(!f.contains(QStringLiteral("modules/")), qPrintable(f));
        QVERIFY2(!f.endsWith(QStringLiteral("lib/tronvel/tronvel")), qPrintable(f));
    }
}

// The installed package is 0.3.0. A request is met by the same major version with the same or an
// older minor: 0.1 is found, 0.4 and 1.0 are not. A new package version needs new rows here.
void TestInstallSdk::version_is_checked_data() {
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("found");
    QTest::newRow("the same") << "0.3" << true;
    QTest::newRow("an older minor") << "0.1" << true;
    QTest::newRow("a newer minor") << "0.4" << false;
    QTest::newRow("another major") << "1.0" << false;
}

void TestInstallSdk::version_is_checked() {
    QFETCH(QString, asked);
    QFETCH(bool, found);
    // One folder for each version, so no CMake cache is carried from one row to the next.
    const QString source = work_.filePath(QStringLiteral("version_") + asked);
    // find_package() is left without REQUIRED so that the project goes on to print the versions
    // CMake looked at, and only then fails by itself.
    QVERIFY(
        write_file(source + QStringLiteral("/CMakeLists.txt"),
                   QStringLiteral("cmake_minimum_required(VERSION 3.16)\n"
                                  "project(version_probe LANGUAGES CXX)\n"
                                  "find_package(Tronvel %1 QUIET CONFIG)\n"
                                  "message(STATUS \"considered: ${Tronvel_CONSIDERED_VERSIONS}\")\n"
                                  "if(NOT Tronvel_FOUND)\n"
                                  "  message(FATAL_ERROR \"not found\")\n"
                                  "endif()\n")
                       .arg(asked)
                       .toUtf8()));
    QStringList configure = {QStringLiteral("-S"), source, QStringLiteral("-B"),
                             source + QStringLiteral("/build"),
                             QStringLiteral("-DCMAKE_PREFIX_PATH=") + prefix_};
    configure << toolchain();
    const Run run = cmake(configure, source);
    // Seen every time; taken or refused by its version alone.
    QVERIFY2(run.output.contains(QStringLiteral("considered: 0.3.0")), qPrintable(run.output));
    // Works both ways: a refused version has to make the configure run fail, not merely warn.
    QVERIFY2((run.code == 0) == found, qPrintable(run.output));
}

void TestInstallSdk::sample_module_builds_against_installed_sdk() {
    const QString sample = QStringLiteral(TRONVEL_SAMPLE_MODULE_DIR);
    QVERIFY2(QFileInfo::exists(sample + QStringLiteral("/CMakeLists.txt")), qPrintable(sample));

    // A module author's project: the two lines, then the sample's own rules.
    // The kit comes with the package when the shell's build has one.
    const QString source = work_.filePath(QStringLiteral("author"));
    QByteArray project =
        "cmake_minimum_required(VERSION 3.16)\n"
        "project(author LANGUAGES CXX)\n"
        "find_package(Tronvel 0.3 REQUIRED)\n"
        "if(NOT TARGET Tronvel::sdk OR NOT COMMAND tronvel_add_module)\n"
        "  message(FATAL_ERROR \"the package lacks the SDK\")\n"
        "endif()\n";
#ifdef TRONVEL_BUILD_HAS_KIT
    // Collects the installed kit headers and writes one source that includes them all, so a header
    // that needs a file left out of the install breaks the build. For params.h the line added is
    // `#include <tronvel/kit/params.h>`.
    project +=
        "if(NOT TARGET Tronvel::kit)\n"
        "  message(FATAL_ERROR \"the package lacks the kit\")\n"
        "endif()\n"
        "get_target_property(kit_include Tronvel::kit INTERFACE_INCLUDE_DIRECTORIES)\n"
        "file(GLOB kit_headers ${kit_include}/tronvel/kit/*.h)\n"
        "if(NOT kit_headers)\n"
        "  message(FATAL_ERROR \"no kit headers in ${kit_include}\")\n"
        "endif()\n"
        "set(probe \"\")\n"
        "foreach(h ${kit_headers})\n"
        "  get_filename_component(n ${h} NAME)\n"
        "  string(APPEND probe \"#include <tronvel/kit/${n}>\\n\")\n"
        "endforeach()\n"
        "file(WRITE ${CMAKE_BINARY_DIR}/kit_probe.cpp \"${probe}\")\n"
        "add_library(kit_probe OBJECT ${CMAKE_BINARY_DIR}/kit_probe.cpp)\n"
        "target_link_libraries(kit_probe PRIVATE Tronvel::kit)\n";
#endif
    // The sample lies outside this project's tree, and for such a folder add_subdirectory()
    // demands a build folder as its second argument.
    project += "add_subdirectory(" + sample.toUtf8() + " sample)\n";
    QVERIFY(write_file(source + QStringLiteral("/CMakeLists.txt"), project));

    const QString build = source + QStringLiteral("/build");
    QStringList configure = {QStringLiteral("-S"), source, QStringLiteral("-B"), build,
                             QStringLiteral("-DCMAKE_PREFIX_PATH=") + prefix_};
    configure << toolchain();
    const Run configured = cmake(configure, source);
    QVERIFY2(configured.code == 0, qPrintable(configured.output));
    // The SDK came from the prefix, not from the source tree.
    QFile cache(build + QStringLiteral("/CMakeCache.txt"));
    QVERIFY(cache.open(QIODevice::ReadOnly));
    const QString cache_text = QString::fromUtf8(cache.readAll());
    // find_package() stores the folder of the package it found in this cache entry. The text
    // compared ends at the prefix, so any subfolder below it will do.
    QVERIFY2(cache_text.contains(QStringLiteral("Tronvel_DIR:PATH=") + prefix_),
             qPrintable(cache_text));

    const Run built = cmake({QStringLiteral("--build"), build, QStringLiteral("-j4")}, source);
    QVERIFY2(built.code == 0, qPrintable(built.output));

    // The module is where tronvel_add_module puts it and loads as a module.
    QStringList plugins;
    QDirIterator it(build + QStringLiteral("/modules"), {QStringLiteral("module.*")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) plugins << it.next();
    // Exactly one, which also makes plugins.first() valid.
    QCOMPARE(plugins.size(), 1);
    QPluginLoader loader(plugins.first());
    // The metadata is read from the file without running any of the module's code, so a wrong
    // interface id shows up before instance() loads it.
    QCOMPARE(loader.metaData().value(QStringLiteral("IID")).toString(),
             QStringLiteral(TRONVEL_MODULE_IID));
    const QJsonObject own = loader.metaData().value(QStringLiteral("MetaData")).toObject();
    QCOMPARE(own.value(QStringLiteral("name")).toString(), QStringLiteral("🧪 Пример"));
    QCOMPARE(own.value(QStringLiteral("version")).toString(), QStringLiteral("1.0.0"));
    // Loads the library and creates its root object; null on failure, with the reason in
    // errorString().
    QObject* root = loader.instance();
    QVERIFY2(root, qPrintable(loader.errorString()));
    auto* library = qobject_cast<tronvel::ModuleLibrary*>(root);
    QVERIFY(library);
    // One class with a display_name property is enough. indexOfProperty() counts inherited
    // properties too and gives -1 when there is none.
    bool has_module_class = false;
    for (const QMetaObject* meta : library->module_classes())
        has_module_class |= meta->indexOfProperty("display_name") >= 0;
    QVERIFY(has_module_class);
}

// A new module started with tronvel-new-module from the sample, as its own
// project against the installed SDK: it builds, its test passes on the fake
// host, and `cmake --install` puts it into the per-user modules folder that
// the shell reads.
void TestInstallSdk::new_module_builds_tests_and_installs() {
#ifdef Q_OS_WIN
    QSKIP("the starter script is a POSIX shell script");
#endif
    QProcess script;
    script.setWorkingDirectory(work_.path());
    script.setProcessChannelMode(QProcess::MergedChannels);
    // The script is handed to sh, so it needs no execute permission. The title travels as one
    // argument despite its space, as QProcess does not pass it through a shell's word splitting.
    script.start(
        QStringLiteral("sh"),
        {QStringLiteral(TRONVEL_SOURCE_DIR "/scripts/tronvel-new-module"),
         QStringLiteral("toll_road"), QStringLiteral("🛤️ Платная дорога")});
    QVERIFY(script.waitForFinished(30000));
    QVERIFY2(script.exitCode() == 0, script.readAll().constData());
    const QString source = work_.filePath(QStringLiteral("toll_road"));
    QVERIFY(QFileInfo::exists(source + QStringLiteral("/toll_road_module.cpp")));

    // The space in the folder name is part of the test: the install has to cope with it.
    const QString data = work_.filePath(QStringLiteral("xdg data"));
    const QString build = source + QStringLiteral("/build");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Moves the per-user data folder into the work folder, so the install leaves the real one of
    // whoever runs the test alone. Configure, build and install get the same environment.
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    QStringList configure = {QStringLiteral("-S"), source, QStringLiteral("-B"), build,
                             QStringLiteral("-DCMAKE_PREFIX_PATH=") + prefix_};
    configure << toolchain();
    const Run configured = cmake(configure, work_.path(), 240000, env);
    QVERIFY2(configured.code == 0, qPrintable(configured.output));
    const Run built =
        cmake({QStringLiteral("--build"), build, QStringLiteral("-j4")}, work_.path(), 240000, env);
    QVERIFY2(built.code == 0, qPrintable(built.output));

    QProcess ctest;
    ctest.setWorkingDirectory(build);
    ctest.setProcessChannelMode(QProcess::MergedChannels);
    // Takes the ctest that lies beside the cmake in use.
    ctest.start(
        QFileInfo(QStringLiteral(TRONVEL_CMAKE_COMMAND)).absolutePath() + QStringLiteral("/ctest"),
        {QStringLiteral("--output-on-failure")});
    QVERIFY(ctest.waitForFinished(120000));
    const QString tested = QString::fromUtf8(ctest.readAll());
    // The exit code alone is not enough, since ctest can end with 0 when it finds no tests; the
    // name in its output shows that this one took part.
    QVERIFY2(ctest.exitCode() == 0 && tested.contains(QStringLiteral("test_toll_road_module")),
             qPrintable(tested));

    // No --prefix here: the destination has to come from the project itself.
    const Run installed = cmake({QStringLiteral("--install"), build}, work_.path(), 60000, env);
    QVERIFY2(installed.code == 0, qPrintable(installed.output));
    QStringList plugins;
    QDirIterator it(data, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) plugins << QDir(data).relativeFilePath(it.next());
    // Compares the whole list, so a second file anywhere under the data folder fails as well.
    QCOMPARE(plugins, QStringList{QStringLiteral("Тронвел/modules/toll_road/module") +
                                  QStringLiteral(TRONVEL_MODULE_SUFFIX)});
    // The title given to the script has to arrive unchanged in the metadata of the installed
    // plugin.
    QPluginLoader loader(QDir(data).filePath(plugins.value(0)));
    QCOMPARE(
        loader.metaData().value(QStringLiteral("MetaData")).toObject().value("name").toString(),
        QStringLiteral("🛤️ Платная дорога"));
}

QTEST_MAIN(TestInstallSdk)
#include "test_install_sdk.moc"
