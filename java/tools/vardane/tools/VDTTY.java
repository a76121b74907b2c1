package vardane.tools;

import com.sun.jdi.AbsentInformationException;
import com.sun.jdi.ArrayReference;
import com.sun.jdi.Bootstrap;
import com.sun.jdi.Field;
import com.sun.jdi.IntegerValue;
import com.sun.jdi.Location;
import com.sun.jdi.Method;
import com.sun.jdi.ObjectReference;
import com.sun.jdi.PrimitiveValue;
import com.sun.jdi.ReferenceType;
import com.sun.jdi.StackFrame;
import com.sun.jdi.StringReference;
import com.sun.jdi.ThreadReference;
import com.sun.jdi.Value;
import com.sun.jdi.VirtualMachine;
import com.sun.jdi.connect.Connector;
import com.sun.jdi.connect.ListeningConnector;
import com.sun.jdi.event.BreakpointEvent;
import com.sun.jdi.event.ClassPrepareEvent;
import com.sun.jdi.event.Event;
import com.sun.jdi.event.EventSet;
import com.sun.jdi.event.LocatableEvent;
import com.sun.jdi.event.StepEvent;
import com.sun.jdi.event.VMDeathEvent;
import com.sun.jdi.event.VMDisconnectEvent;
import com.sun.jdi.event.VMStartEvent;
import com.sun.jdi.request.BreakpointRequest;
import com.sun.jdi.request.ClassPrepareRequest;
import com.sun.jdi.request.EventRequest;
import com.sun.jdi.request.EventRequestManager;
import com.sun.jdi.request.StepRequest;

import java.io.File;
import java.net.URL;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Map;

/**
 * The in-process debugger of the IDE: starts the program in a java of its
 * own, suspended, with the JDWP agent connecting back to a port of
 * 127.0.0.1 that the system chooses, and drives it over the debugger
 * interface. The program's events reach the IDE through the natives
 * (started, stopped at a class and line, ended); the IDE's calls never wait
 * for the event thread, and the event thread sends holding no lock.
 */
public class VDTTY {
    private static final int CONNECT_MILLIS = 10000;
    private static final String CONSOLE_PROPERTY = "vardane.tools.VDTTY.console";
    private static final boolean libraryLoaded = loadNatives();

    private final String command;
    private final String classPath;
    private final boolean newConsole;

    // Guarded by this: the run's state as the IDE's calls see it.
    private Process process;
    private VirtualMachine vm;
    private Thread events;
    private int run;
    private boolean closed;
    private ThreadReference stoppedThread;
    // Breakpoints as the IDE asked for them, applied when their class is prepared.
    private final List<LineBreakpoint> lines = new ArrayList<>();
    private final List<MethodBreakpoint> methods = new ArrayList<>();
    // Classes whose preparation is watched for, so that their breakpoints are set.
    private final java.util.Set<String> watched = new java.util.HashSet<>();
    // The evaluation stack.
    private final List<Value> stack = new ArrayList<>();

    private static final class LineBreakpoint {
        final String className;
        final int line;
        final List<EventRequest> requests = new ArrayList<>();
        LineBreakpoint(String className, int line) {
            this.className = className;
            this.line = line;
        }
    }

    private static final class MethodBreakpoint {
        final String className;
        final String method;
        final String types;
        final List<EventRequest> requests = new ArrayList<>();
        MethodBreakpoint(String className, String method, String types) {
            this.className = className;
            this.method = method;
            this.types = types == null ? "" : types.trim();
        }
    }

    private static native void sendStarted();
    private static native void sendStopped(String className, int line);
    private static native void sendEnded();

    // The installation's lib/ first (beside the classes folder of this
    // archive), then the library path.
    private static boolean loadNatives() {
        try {
            URL location = VDTTY.class.getProtectionDomain().getCodeSource().getLocation();
            File archive = new File(location.toURI());
            File lib = new File(new File(archive.getParentFile().getParentFile(), "lib"),
                                "libVDJavaNativeDebug.so");
            if (lib.isFile()) {
                System.load(lib.getAbsolutePath());
                return true;
            }
        } catch (Throwable t) {
            // the library path is tried next
        }
        try {
            System.loadLibrary("VDJavaNativeDebug");
            return true;
        } catch (Throwable t) {
            return false;
        }
    }

    public static boolean loadLibrarySuccess() {
        return libraryLoaded;
    }

    public VDTTY(String command, String classPath, boolean newConsole) {
        this.command = command == null ? "" : command.trim();
        this.classPath = classPath == null ? "" : classPath;
        this.newConsole = newConsole;
    }

    // ---- running

    public void cont() {
        synchronized (this) {
            closed = false;
            if (vm == null) {
                // A program that is starting is not started again.
                if (events == null)
                    start();
                return;
            }
            deleteSteps();
            resume();
        }
    }

    public void next() {
        synchronized (this) {
            if (vm == null) {
                cont();
                return;
            }
            ThreadReference thread = stoppedThread;
            deleteSteps();
            if (thread != null) {
                StepRequest step = vm.eventRequestManager().createStepRequest(
                    thread, StepRequest.STEP_LINE, StepRequest.STEP_OVER);
                step.addCountFilter(1);
                step.setSuspendPolicy(EventRequest.SUSPEND_ALL);
                step.enable();
            }
            resume();
        }
    }

    public void close() {
        Process ended;
        VirtualMachine machine;
        synchronized (this) {
            closed = true;
            ++run;
            ended = process;
            machine = vm;
            process = null;
            vm = null;
            events = null;
            stoppedThread = null;
            stack.clear();
            forgetRequests();
        }
        if (machine != null) {
            try {
                machine.exit(1);
            } catch (Throwable t) {
                // already gone
            }
        }
        endProcess(ended);
    }

    private void resume() {
        stoppedThread = null;
        stack.clear();
        vm.resume();
    }

    private void deleteSteps() {
        EventRequestManager manager = vm.eventRequestManager();
        manager.deleteEventRequests(new ArrayList<>(manager.stepRequests()));
    }

    // A run starts without breakpoints: the IDE sets them when it starts.
    private void forgetRequests() {
        lines.clear();
        methods.clear();
        watched.clear();
    }

    private static void endProcess(Process process) {
        if (process == null)
            return;
        process.destroyForcibly();
        try {
            process.waitFor(5, java.util.concurrent.TimeUnit.SECONDS);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    // The argument array: java, the agent, the class path, then the command
    // as the main class, its leading options and the rest as one argument.
    List<String> programArguments(int port) {
        List<String> arguments = new ArrayList<>();
        arguments.add(System.getProperty("java.home") + File.separator + "bin" + File.separator + "java");
        arguments.add("-agentlib:jdwp=transport=dt_socket,server=n,suspend=y,address=127.0.0.1:" + port);
        // Its text goes out as UTF-8 whatever the locale: any script prints as typed.
        arguments.add("-Dsun.stdout.encoding=UTF-8");
        arguments.add("-Dsun.stderr.encoding=UTF-8");
        arguments.add("-cp");
        arguments.add(classPath);
        String rest = command;
        int blank = rest.indexOf(' ');
        arguments.add(blank < 0 ? rest : rest.substring(0, blank));
        rest = blank < 0 ? "" : rest.substring(blank + 1).trim();
        while (rest.startsWith("-")) {
            blank = rest.indexOf(' ');
            arguments.add(blank < 0 ? rest : rest.substring(0, blank));
            rest = blank < 0 ? "" : rest.substring(blank + 1).trim();
        }
        if (!rest.isEmpty())
            arguments.add(rest);
        return newConsole ? inTerminal(arguments) : arguments;
    }

    // A console program runs in the terminal the IDE chose (its leading
    // arguments, one a line, in the property; none without a display).
    private static List<String> inTerminal(List<String> program) {
        String prefix = System.getProperty(CONSOLE_PROPERTY, "");
        if (prefix.isEmpty())
            return program;
        List<String> arguments = new ArrayList<>(Arrays.asList(prefix.split("\n", -1)));
        arguments.addAll(program);
        return arguments;
    }

    // The project folder: the class path's last entry.
    private File programFolder() {
        String[] entries = classPath.split(File.pathSeparator);
        for (int i = entries.length - 1; i >= 0; --i) {
            File folder = new File(entries[i]);
            if (!entries[i].isEmpty() && folder.isDirectory())
                return folder;
        }
        return null;
    }

    private void start() {
        ListeningConnector connector = null;
        for (ListeningConnector c : Bootstrap.virtualMachineManager().listeningConnectors())
            if (c.transport().name().equals("dt_socket"))
                connector = c;
        if (connector == null)
            return;
        Map<String, Connector.Argument> arguments = connector.defaultArguments();
        arguments.get("localAddress").setValue("127.0.0.1");
        arguments.get("port").setValue("0");
        arguments.get("timeout").setValue(String.valueOf(CONNECT_MILLIS));
        final int thisRun = ++run;
        forgetRequests();
        final ListeningConnector listener = connector;
        try {
            String address = connector.startListening(arguments);
            int port = Integer.parseInt(address.substring(address.lastIndexOf(':') + 1));
            ProcessBuilder builder = new ProcessBuilder(programArguments(port));
            builder.directory(programFolder());
            builder.inheritIO();
            process = builder.start();
        } catch (Throwable t) {
            stopListening(listener, arguments);
            final Process started = process;
            process = null;
            events = new Thread(() -> { endProcess(started); ended(thisRun); }, "VDTTY events");
            events.setDaemon(true);
            events.start();
            return;
        }
        final Process started = process;
        final boolean ownWindow = newConsole && !System.getProperty(CONSOLE_PROPERTY, "").isEmpty();
        events = new Thread(() -> runEvents(thisRun, listener, arguments, started, ownWindow), "VDTTY events");
        events.setDaemon(true);
        events.start();
    }

    private static void stopListening(ListeningConnector connector, Map<String, Connector.Argument> arguments) {
        try {
            connector.stopListening(arguments);
        } catch (Throwable t) {
            // not listening
        }
    }

    private synchronized boolean current(int thisRun) {
        return thisRun == run && !closed;
    }

    private void ended(int thisRun) {
        synchronized (this) {
            if (thisRun != run || closed)
                return;
            events = null;
            vm = null;
            process = null;
            stoppedThread = null;
            stack.clear();
            forgetRequests();
        }
        sendEnded();
    }

    // ---- the event thread

    private void runEvents(int thisRun, ListeningConnector connector, Map<String, Connector.Argument> arguments,
                           Process started, boolean ownWindow) {
        VirtualMachine machine;
        try {
            machine = connector.accept(arguments);
        } catch (Throwable t) {
            machine = null;
        }
        stopListening(connector, arguments);
        if (machine == null) {
            endProcess(started);
            ended(thisRun);
            return;
        }
        synchronized (this) {
            if (!current(thisRun)) {
                try {
                    machine.exit(1);
                } catch (Throwable t) {
                    // gone already
                }
                endProcess(started);
                return;
            }
            vm = machine;
        }
        // The start event holds the program suspended; taken here, so that
        // only the resume below lets it go.
        if (!awaitStart(machine)) {
            endProcess(started);
            ended(thisRun);
            return;
        }
        sendStarted();
        synchronized (this) {
            if (!current(thisRun))
                return;
            resume();
        }
        try {
            while (current(thisRun)) {
                EventSet set = machine.eventQueue().remove();
                if (!handle(thisRun, set))
                    break;
            }
        } catch (Throwable t) {
            // the link ended
        }
        // The program's process is gone before its end is reported; a
        // terminal stays open for the user to read.
        if (!ownWindow && current(thisRun))
            awaitExit(started);
        ended(thisRun);
    }

    private static void awaitExit(Process process) {
        try {
            if (process != null && !process.waitFor(5, java.util.concurrent.TimeUnit.SECONDS))
                endProcess(process);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    private static boolean awaitStart(VirtualMachine machine) {
        try {
            while (true) {
                EventSet set = machine.eventQueue().remove(CONNECT_MILLIS);
                if (set == null)
                    return false;
                for (Event event : set)
                    if (event instanceof VMStartEvent)
                        return true;
                set.resume();
            }
        } catch (Throwable t) {
            return false;
        }
    }

    // False when the program ended.
    private boolean handle(int thisRun, EventSet set) {
        Location stop = null;
        ThreadReference thread = null;
        boolean prepared = false;
        synchronized (this) {
            if (!current(thisRun))
                return false;
            for (Event event : set) {
                if (event instanceof VMDeathEvent || event instanceof VMDisconnectEvent)
                    return false;
                if (event instanceof ClassPrepareEvent) {
                    apply(((ClassPrepareEvent) event).referenceType());
                    prepared = true;
                } else if (event instanceof StepEvent || event instanceof BreakpointEvent) {
                    if (event instanceof StepEvent)
                        vm.eventRequestManager().deleteEventRequest(event.request());
                    if (stop == null) {
                        stop = ((LocatableEvent) event).location();
                        thread = ((LocatableEvent) event).thread();
                    }
                }
            }
            if (stop == null) {
                if (prepared || set.suspendPolicy() != EventRequest.SUSPEND_NONE)
                    set.resume();
                return true;
            }
            deleteSteps();
            stoppedThread = thread;
            stack.clear();
        }
        // The program stays stopped: only cont and next let it go on.
        sendStopped(stop.declaringType().name(), stop.lineNumber());
        return true;
    }

    // ---- breakpoints

    public void stopat(String className, int line) {
        synchronized (this) {
            LineBreakpoint breakpoint = new LineBreakpoint(className, line);
            lines.add(breakpoint);
            if (watch(className))
                for (ReferenceType type : vm.classesByName(className))
                    applyLine(breakpoint, type);
        }
    }

    public void clearat(String className, int line) {
        synchronized (this) {
            lines.removeIf(b -> {
                if (!b.className.equals(className) || b.line != line)
                    return false;
                delete(b.requests);
                return true;
            });
        }
    }

    public void stopin(String className, String method, String types) {
        synchronized (this) {
            MethodBreakpoint breakpoint = new MethodBreakpoint(className, method, types);
            methods.add(breakpoint);
            if (watch(className))
                for (ReferenceType type : vm.classesByName(className))
                    applyMethod(breakpoint, type);
        }
    }

    public void clearin(String className, String method, String types) {
        synchronized (this) {
            String wanted = types == null ? "" : types.trim();
            methods.removeIf(b -> {
                if (!b.className.equals(className) || !b.method.equals(method) || !b.types.equals(wanted))
                    return false;
                delete(b.requests);
                return true;
            });
        }
    }

    private void delete(List<EventRequest> requests) {
        if (vm != null && !requests.isEmpty()) {
            try {
                vm.eventRequestManager().deleteEventRequests(requests);
            } catch (Throwable t) {
                // the machine went
            }
        }
        requests.clear();
    }

    // A class not prepared yet gets its breakpoints when it is; false
    // without a program.
    private boolean watch(String className) {
        if (vm == null)
            return false;
        if (watched.add(className)) {
            ClassPrepareRequest prepare = vm.eventRequestManager().createClassPrepareRequest();
            prepare.addClassFilter(className);
            prepare.setSuspendPolicy(EventRequest.SUSPEND_ALL);
            prepare.enable();
        }
        return true;
    }

    private void apply(ReferenceType type) {
        for (LineBreakpoint b : lines)
            if (b.className.equals(type.name()))
                applyLine(b, type);
        for (MethodBreakpoint b : methods)
            if (b.className.equals(type.name()))
                applyMethod(b, type);
    }

    private void applyLine(LineBreakpoint breakpoint, ReferenceType type) {
        if (!breakpoint.requests.isEmpty())
            return;
        try {
            for (Location location : type.locationsOfLine(breakpoint.line))
                breakpoint.requests.add(breakAt(location));
        } catch (AbsentInformationException e) {
            // compiled without lines: nothing to stop at
        }
    }

    private void applyMethod(MethodBreakpoint breakpoint, ReferenceType type) {
        if (!breakpoint.requests.isEmpty())
            return;
        String simpleName = type.name().substring(type.name().lastIndexOf('.') + 1);
        for (Method method : type.methods()) {
            boolean named = method.name().equals(breakpoint.method)
                || (method.isConstructor() && breakpoint.method.equals(simpleName));
            if (!named || method.isAbstract() || method.isNative() || !takes(method, breakpoint.types))
                continue;
            Location entry = method.location();
            if (entry != null)
                breakpoint.requests.add(breakAt(entry));
        }
    }

    private BreakpointRequest breakAt(Location location) {
        BreakpointRequest request = vm.eventRequestManager().createBreakpointRequest(location);
        request.setSuspendPolicy(EventRequest.SUSPEND_ALL);
        request.enable();
        return request;
    }

    // The IDE's parameter words against the method's argument types.
    static boolean takes(Method method, String types) {
        List<String> names = method.argumentTypeNames();
        String[] words = types.isEmpty() ? new String[0] : types.split("\\s+");
        if (words.length != names.size())
            return false;
        for (int i = 0; i < words.length; ++i)
            if (!sameType(words[i], names.get(i)))
                return false;
        return true;
    }

    static boolean sameType(String word, String javaName) {
        String dims = "";
        while (word.endsWith("[]")) {
            dims += "[]";
            word = word.substring(0, word.length() - 2);
        }
        if (!javaName.endsWith(dims) || (dims.isEmpty() && javaName.endsWith("[]")))
            return false;
        String element = javaName.substring(0, javaName.length() - dims.length());
        if (element.endsWith("[]"))
            return false;
        switch (word) {
        case "b": return element.equals("boolean");
        case "B": return element.equals("byte");
        case "C": return element.equals("char");
        case "S": return element.equals("short");
        case "I": return element.equals("int");
        case "F": return element.equals("float");
        case "String": return element.equals("java.lang.String");
        default: return element.equals(word) || element.endsWith("." + word);
        }
    }

    // ---- the evaluation stack, on the stopped thread's top frame

    private StackFrame frame() throws Exception {
        if (vm == null || stoppedThread == null)
            throw new IllegalStateException("the program is not stopped");
        return stoppedThread.frame(0);
    }

    public synchronized void clearStack() {
        stack.clear();
    }

    public synchronized boolean pushVar(String name) {
        try {
            StackFrame frame = frame();
            if ("this".equals(name)) {
                ObjectReference self = frame.thisObject();
                if (self == null)
                    return false;
                stack.add(self);
                return true;
            }
            com.sun.jdi.LocalVariable variable = frame.visibleVariableByName(name);
            if (variable == null)
                return false;
            stack.add(frame.getValue(variable));
            return true;
        } catch (Exception e) {
            return false;
        }
    }

    public synchronized void pushInt(int value) {
        if (vm != null)
            stack.add(vm.mirrorOf(value));
    }

    public synchronized boolean evalField(String name) {
        if (stack.isEmpty())
            return false;
        Value top = stack.remove(stack.size() - 1);
        if (!(top instanceof ObjectReference))
            return false;
        ObjectReference object = (ObjectReference) top;
        Field field = object.referenceType().fieldByName(name);
        if (field == null)
            return false;
        stack.add(field.isStatic() ? object.referenceType().getValue(field) : object.getValue(field));
        return true;
    }

    public synchronized boolean evalArray() {
        if (stack.size() < 2)
            return false;
        Value index = stack.remove(stack.size() - 1);
        Value array = stack.remove(stack.size() - 1);
        if (!(array instanceof ArrayReference) || !(index instanceof IntegerValue))
            return false;
        ArrayReference elements = (ArrayReference) array;
        int i = ((IntegerValue) index).value();
        if (i < 0 || i >= elements.length())
            return false;
        stack.add(elements.getValue(i));
        return true;
    }

    // An object's text is its toString(), run on the stopped thread with the
    // breakpoints off and without this lock, so that the event thread can
    // let a class the call loads be prepared.
    public String getValue() {
        ObjectReference object;
        ThreadReference thread;
        List<BreakpointRequest> paused = new ArrayList<>();
        synchronized (this) {
            if (stack.isEmpty())
                return "";
            Value top = stack.get(stack.size() - 1);
            if (top == null)
                return "null";
            if (top instanceof StringReference)
                return ((StringReference) top).value();
            if (!(top instanceof ObjectReference))
                return top.toString();
            object = (ObjectReference) top;
            thread = stoppedThread;
            if (vm == null || thread == null)
                return object.referenceType().name();
            for (BreakpointRequest request : vm.eventRequestManager().breakpointRequests())
                if (request.isEnabled()) {
                    request.disable();
                    paused.add(request);
                }
        }
        try {
            Method toString = object.referenceType().methodsByName("toString", "()Ljava/lang/String;").get(0);
            Value text = object.invokeMethod(thread, toString, new ArrayList<>(), ObjectReference.INVOKE_SINGLE_THREADED);
            return text instanceof StringReference ? ((StringReference) text).value() : "null";
        } catch (Exception e) {
            return object.referenceType().name();
        } finally {
            synchronized (this) {
                for (BreakpointRequest request : paused)
                    try {
                        request.enable();
                    } catch (Exception e) {
                        // deleted meanwhile, or the program went
                    }
            }
        }
    }

    public String getVarValue(String name) {
        synchronized (this) {
            stack.clear();
            if (!pushVar(name))
                return "???";
        }
        return getValue();
    }

    public synchronized int getArrayLength(String name) {
        clearStack();
        if (!pushVar(name) || !(stack.get(0) instanceof ArrayReference))
            return 0;
        return ((ArrayReference) stack.get(0)).length();
    }

    public String getArrayValue(String name, int index) {
        synchronized (this) {
            stack.clear();
            if (!pushVar(name))
                return "???";
            pushInt(index);
            if (!evalArray())
                return "???";
        }
        return getValue();
    }
}
